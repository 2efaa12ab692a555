/*
 * Checks how the application starts, turns stored toolbar settings into window margins and writes
 * its preferences when destroyed. main() builds one SpyApplication, which the tests reach through
 * vespolarApp(). Started with a child switch, the same executable instead builds a plain
 * application, changes a preference and exits, so parent and child exchange their result through
 * the settings store. init() empties that store before each test, and the toolbar test also
 * deletes the window manager it made.
 */
#include "application/VespolarApplication.h"
#include "data/SIUnits.h"
#include "framework/Settings.h"
#include "framework/WindowManager.h"

#include "StoreHelpers.h"

#include <QProcess>
#include <QtTest>

namespace {

// Records the order of the start-up steps that setGlobalValues calls.
class SpyApplication : public VespolarApplication
{
public:
    using VespolarApplication::VespolarApplication;

    // The step is noted before the base version runs, so the list shows the order of entry while
    // the real work is still done.
    void setGlobalDefaults() override
    {
        steps << QStringLiteral("setGlobalDefaults");
        VespolarApplication::setGlobalDefaults();
    }
    void setStateDefaults() override
    {
        steps << QStringLiteral("setStateDefaults");
        VespolarApplication::setStateDefaults();
    }
    void readPreferences() override
    {
        steps << QStringLiteral("readPreferences");
        VespolarApplication::readPreferences();
    }

    // Grows with each call to the overrides; a test that compares it must clear it first.
    QStringList steps;
};

// The cast is unchecked and holds because main() builds a SpyApplication. In a child process the
// object is a plain VespolarApplication, so this must not be called there.
SpyApplication* spy()
{
    return static_cast<SpyApplication*>(vespolarApp());
}

// Run as a child process: starts the application (with an interpreter when asked),
// changes one preference and ends, so that destruction decides what is written.
int runChild(int argc, char** argv, bool withInterpreter)
{
    VespolarApplication app(QStringLiteral("Vespolar"), argc, argv);
    app.setGlobalValues();
    if (withInterpreter)
        app.createInterpreter();
    // Set after setGlobalValues(), whose reading of the preferences could otherwise replace it.
    // Nothing here saves it, so a 12 in the store comes from the destructor that runs on return.
    app.fCopySignificantFigures = 12;
    return 0;
}

} // namespace

class VespolarApplicationTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row too, so a count written back by one row is gone when
    // "none stored" or the next row runs.
    void init() { clearStore(); }

    void setGlobalValuesRunsItsStepsInOrder()
    {
        spy()->steps.clear();
        // Raised beforehand, so the last check proves that setGlobalValues() lowers it.
        spy()->graphColorsChanged = true;
        spy()->setGlobalValues();
        QCOMPARE(spy()->steps,
                 (QStringList{"setGlobalDefaults", "setStateDefaults", "readPreferences"}));
        QVERIFY(!spy()->graphColorsChanged);
    }

    void lowerLayersSeeTheApplicationsRecord()
    {
        VespolarApplication* app = vespolarApp();
        // The casts give the addresses of the base parts inside the application, so equality means
        // the accessors return that very object and not a copy.
        QCOMPARE(&vespolarPreferences(), static_cast<VespolarPreferences*>(app));
        QCOMPARE(&graphPreferences(), static_cast<GraphPreferences*>(app));
        QCOMPARE(&importPreferences(), static_cast<ImportPreferences*>(app));

        SIUnits millivolts;
        millivolts.prefix = 'm';
        millivolts.unit = QStringLiteral("V");
        app->autoSI = false;
        // Each conversion works on a fresh copy, so both start from the prefix m: 1 mV counts as
        // 1.0 with autoSI off and as 0.001 with it on.
        QCOMPARE(SIUnits(millivolts).convertToAbsolute(), 1.0);
        app->autoSI = true;
        QCOMPARE(SIUnits(millivolts).convertToAbsolute(), 0.001);
    }

    void toolbarMarginsFollowCountAndPlace_data()
    {
        QTest::addColumn<bool>("atBottom");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");

        // Each toolbar adds 30 to the margin on its own side, over a base of 5 at the top and 30
        // at the bottom: two at the bottom give 30 + 2 * 30 = 90, two at the top 5 + 2 * 30 = 65.
        QTest::newRow("bottom, 2") << true << 2 << 5 << 90;
        QTest::newRow("top, 2") << false << 2 << 65 << 30;
        QTest::newRow("bottom, 0") << true << 0 << 5 << 30;
        QTest::newRow("top, 0") << false << 0 << 5 << 30;
        QTest::newRow("top, 4") << false << 4 << 125 << 30;
    }

    void toolbarMarginsFollowCountAndPlace()
    {
        QFETCH(bool, atBottom);
        QFETCH(int, count);
        QFETCH(int, top);
        QFETCH(int, bottom);
        const ToolbarMargins margins = toolbarMargins(count, atBottom);
        QCOMPARE(margins.top, top);
        QCOMPARE(margins.bottom, bottom);
    }

    // The stored settings become the window manager's margins; a damaged count is brought
    // into 0 to 4 and written back that way.
    void storedToolbarSettingsSetTheMargins_data()
    {
        QTest::addColumn<QString>("storedCount");
        QTest::addColumn<QString>("storedAtBottom");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");

        // A null string means that the key is not written at all, which leaves the defaults: two
        // toolbars at the bottom.
        QTest::newRow("none stored") << QString() << QString() << 2 << 5 << 90;
        QTest::newRow("three at the top") << "3" << "false" << 3 << 95 << 30;
        QTest::newRow("too many") << "9" << "true" << 4 << 5 << 150;
        QTest::newRow("negative") << "-1" << "false" << 0 << 5 << 30;
        // Unreadable text falls back to the defaults rather than to a limit, unlike 9, which
        // becomes 4, and -1, which becomes 0.
        QTest::newRow("not a number") << "many" << "maybe" << 2 << 5 << 90;
    }

    void storedToolbarSettingsSetTheMargins()
    {
        QFETCH(QString, storedCount);
        QFETCH(QString, storedAtBottom);
        QFETCH(int, count);
        QFETCH(int, top);
        QFETCH(int, bottom);
        {
            // The block ends this Settings object, after its sync, before the application loads
            // the values.
            Settings settings = store();
            if (!storedCount.isNull())
                settings.write(QStringLiteral("/fNumberOfToolbars"), storedCount);
            if (!storedAtBottom.isNull())
                settings.write(QStringLiteral("/fToolbarsAtBottom"), storedAtBottom);
            settings.sync();
        }
        VespolarApplication* app = vespolarApp();
        app->createWindowManager();
        app->loadToolbarSettings();
        QCOMPARE(app->fNumberOfToolbars, count);
        const QRect screen = gWindowManager->maxScreen();
        const QRect usable = gWindowManager->maxUsableRect();
        // Measured against the screen's own edges, so the result does not depend on the screen
        // size.
        QCOMPARE(usable.top() - screen.top(), top);
        QCOMPARE(screen.bottom() - usable.bottom(), bottom);
        // Deleted and set to null so that the next row creates its own window manager.
        delete gWindowManager;
        gWindowManager = nullptr;

        app->saveToolbarSettings();
        // The fallback -1 is outside 0 to 4, so a key that was not written fails the comparison.
        QCOMPARE(store().readInt(QStringLiteral("/fNumberOfToolbars"), -1), count);
    }

    void preferencesAreWrittenAtDestructionOnlyWithAnInterpreter_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("written");

        QTest::newRow("interpreter") << "--child-with-interpreter" << "12";
        QTest::newRow("none") << "--child-without-interpreter" << "<absent>";
    }

    void preferencesAreWrittenAtDestructionOnlyWithAnInterpreter()
    {
        QFETCH(QString, mode);
        QFETCH(QString, written);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Runs this same executable; main() sees the switch and takes the child path.
        child.start(QCoreApplication::applicationFilePath(), {mode});
        QVERIFY(child.waitForFinished(60000));
        // Checked before the exit code, which has a meaning only after a normal exit.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(store().readString(QStringLiteral("/fCopySignificantFigures"), QStringLiteral("<absent>")),
                 written);
    }
};

int main(int argc, char** argv)
{
    // Decided before SpyApplication is built, because a process can hold just one Qt application
    // object, and before Qt Test could reject the switch as unknown.
    if (argc > 1 && qstrcmp(argv[1], "--child-with-interpreter") == 0)
        return runChild(argc, argv, true);
    if (argc > 1 && qstrcmp(argv[1], "--child-without-interpreter") == 0)
        return runChild(argc, argv, false);
    SpyApplication app(QStringLiteral("Vespolar"), argc, argv);
    app.setQuitOnLastWindowClosed(false);
    VespolarApplicationTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vespolarapplication.moc"
