// Start-up, quit and shut-down of the graph program. Each scenario runs in a child process of
// its own (the application object and its singletons exist once per process) and prints what
// it saw as "key=value" lines.

#include "application/VespolarApplication.h"
#include "calculator/ProgramManager.h"
#include "calculator/VesCalcTextWindow.h"
#include "data/GraphDocument.h"
#include "framework/Clock.h"
#include "framework/VesEditorEdit.h"
#include "graph-window/VespolarMainWindow.h"
#include "graph-window/VespolarWindowManager.h"
#include "interpreter/Macro.h"

#include "StoreHelpers.h"
#include "support/ModalAnswerer.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// Installed in place of the program's clock, so that measured start-up times depend on the costs
// set by a scenario and not on the speed of the machine.
class FakeClock : public Clock
{
public:
    // Each reading moves on a millisecond, so that loops waiting on the clock end.
    qint64 monotonicMilliseconds() const override { return ++now; }
    // Public, so that the sleep function in runChild() and the start-up cost can move the time on
    // directly. It is mutable because a reading is const and still advances it.
    mutable qint64 now = 5000;
};

FakeClock fakeClock;
// Shared by StubWindow and CloseRecorder, so the closes of test windows, log and main window end
// up in one sequence.
QStringList closes;  // windows in the order they accepted a close

// Records the name of each start-up and shut-down step and then, with one exception, runs the real
// step. As the name is noted before the base call, a step called from within another one is listed
// after its caller.
class SpyApplication : public VespolarApplication
{
public:
    using VespolarApplication::VespolarApplication;

    QStringList steps;
    // Added to the fake time in createUtilityToolbars(), while the splash screen is still up.
    qint64 startupCost = 0;  // milliseconds the utility toolbars take
    // Fake time at which the splash screen had been created, or -1 before that.
    qint64 splashShownAt = -1;
    // Gathered in deleteSplashScreen(), because the splash screen is gone by the time printFacts()
    // runs.
    QStringList splashFacts;

    void setGlobalDefaults() override { record("setGlobalDefaults"); VespolarApplication::setGlobalDefaults(); }
    void setStateDefaults() override { record("setStateDefaults"); VespolarApplication::setStateDefaults(); }
    void readPreferences() override { record("readPreferences"); VespolarApplication::readPreferences(); }
    void writePreferences() override { record("writePreferences"); VespolarApplication::writePreferences(); }
    void setTranslator(QString name) override { record("setTranslator"); VespolarApplication::setTranslator(name); }
    void createTextSearch() override { record("createTextSearch"); VespolarApplication::createTextSearch(); }
    void loadSettings() override { record("loadSettings"); VespolarApplication::loadSettings(); }
    void createWindowManager() override { record("createWindowManager"); VespolarApplication::createWindowManager(); }
    void loadToolbarSettings() override { record("loadToolbarSettings"); VespolarApplication::loadToolbarSettings(); }
    void createInterpreter() override { record("createInterpreter"); VespolarApplication::createInterpreter(); }
    void createProgramManager() override { record("createProgramManager"); VespolarApplication::createProgramManager(); }
    void createTextBuffer() override { record("createTextBuffer"); VespolarApplication::createTextBuffer(); }
    void createConnections() override { record("createConnections"); VespolarApplication::createConnections(); }
    void createMainWindow() override { record("createMainWindow"); VespolarApplication::createMainWindow(); }
    void createLogWindow() override { record("createLogWindow"); VespolarApplication::createLogWindow(); }
    void updateSplashScreen() override { record("updateSplashScreen"); VespolarApplication::updateSplashScreen(); }
    void activateLogWindow() override { record("activateLogWindow"); VespolarApplication::activateLogWindow(); }
    void installAppleEventHandler() override { record("installAppleEventHandler"); VespolarApplication::installAppleEventHandler(); }
    void installSignalHandlers() override { record("installSignalHandlers"); VespolarApplication::installSignalHandlers(); }
    void checkForUpdate() override { record("checkForUpdate"); VespolarApplication::checkForUpdate(); }
    void unloadGraphPlugIns() override { record("unloadGraphPlugIns"); VespolarApplication::unloadGraphPlugIns(); }

    void loadGraphPlugins() override
    {
        record("loadGraphPlugins");
        VespolarApplication::loadGraphPlugins();
    }
    // The only step here that does not go on to the base class. If the Program menu does not exist
    // yet, another name is recorded and the comparison of the step list fails.
    void createGraphMacroToolbars() override
    {
        // The plug-ins are loaded by now: the Program menu lists them.
        record(gProgramManager && gProgramManager->programMenu ? "createGraphMacroToolbars" : "toolbarsWithoutPlugIns");
    }
    void createSplashScreen() override
    {
        record("createSplashScreen");
        VespolarApplication::createSplashScreen();
        // Read from the field and not through the clock, so that taking the time does not move it
        // on.
        splashShownAt = fakeClock.now;
    }
    void createUtilityToolbars() override
    {
        record("createUtilityToolbars");
        // The time passes before the real step runs, so it counts towards the time the splash
        // screen has been shown.
        fakeClock.now += startupCost;
        VespolarApplication::createUtilityToolbars();
    }
    void deleteSplashScreen() override
    {
        record("deleteSplashScreen");
        // The facts have to be read before the base call, which removes the splash screen and its
        // label. The pointer is null when there was no picture to show, and then only splash=0 is
        // reported.
        if (splashScreen) {
            splashFacts << QStringLiteral("splashElapsed=%1").arg(fakeClock.now - splashShownAt);
            if (auto* label = splashScreen->findChild<QLabel*>()) {
                splashFacts << QStringLiteral("label=") + label->text()
                            << QStringLiteral("labelGeometry=%1,%2,%3,%4")
                                   .arg(label->x()).arg(label->y()).arg(label->width()).arg(label->height())
                            << QStringLiteral("labelColor=") + label->palette().color(QPalette::WindowText).name();
            }
        }
        splashFacts << QStringLiteral("splash=%1").arg(splashScreen ? 1 : 0);
        VespolarApplication::deleteSplashScreen();
    }

private:
    void record(const char* step) { steps << QString::fromLatin1(step); }
};

// A window that records the closes it accepts, or refuses them.
class StubWindow : public QWidget
{
public:
    StubWindow(const QString& label, bool graph)
        : label(label)
        , graph(graph)
    {
        // An accepted close destroys the window, so pointers to it must not be used after that.
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(label);
        show();
        // A graph is registered with the graph window manager, any other window with the general
        // one. Registering happens in the constructor, so the order of creation is the order the
        // managers see.
        if (graph)
            gVespolarWindowManager->newGraphWindowToManage(this);
        else
            gWindowManager->newWindowToManage(this, false);
    }

    // While this is set, a close is ignored and leaves no entry in closes.
    bool refuse = false;
    std::function<void()> onClose;  // runs inside an accepted close

protected:
    // The label is recorded before onClose runs, so the closes caused by a nested quit request are
    // listed after this one. The managers are told before the event is accepted.
    void closeEvent(QCloseEvent* event) override
    {
        if (refuse) {
            event->ignore();
            return;
        }
        closes << label;
        if (onClose)
            onClose();
        // A graph is reported to both managers, any other window only to the general one below.
        if (graph)
            gVespolarWindowManager->graphWindowClosing(this);
        gWindowManager->windowClosing(this);
        event->accept();
    }

private:
    QString label;
    bool graph;
};

// Records the closes of the log window and the main window, and the run depth at the log's.
class CloseRecorder : public QObject
{
public:
    // Remains -1 if the log never gets a close event, or if there is no interpreter at that
    // moment.
    int nestingAtLogClose = -1;

protected:
    // Installed on the application object, so it sees the events of every object before they are
    // delivered. A close is therefore recorded even if the window goes on to refuse it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            if (watched->objectName() == QStringLiteral("Vespolar Log")) {
                closes << QStringLiteral("log");
                nestingAtLogClose = gMacro ? gMacro->runNesting : -1;
            } else if (watched->objectName() == QStringLiteral("VespolarMainWindow")) {
                closes << QStringLiteral("main");
            }
        }
        // Lets every event through, as the recorder must not change what happens.
        return false;
    }
};

void print(const QString& line)
{
    // The parent reads these lines from a pipe, where output is buffered and written out at a
    // normal exit.
    std::printf("%s\n", qPrintable(line));
}

void printFacts(SpyApplication& app)
{
    print(QStringLiteral("steps=") + app.steps.join(QLatin1Char(',')));
    for (const QString& fact : app.splashFacts)
        print(fact);
    print(QStringLiteral("mainVisible=%1").arg(gMainWindow && gMainWindow->isVisible() ? 1 : 0));
    print(QStringLiteral("mainCaption=") + (gMainWindow ? gMainWindow->windowTitle() : QString()));
    // Without a log window these keys are left out, and the parent then reads them as empty
    // strings.
    if (app.logWindow) {
        print(QStringLiteral("logNumber=%1").arg(gWindowManager->getWindowNumberFromWindow(app.logWindow)));
        print(QStringLiteral("logCaption=") + app.logWindow->windowTitle());
        // window() gives the top-level window around the log, which is the main window only when
        // the log is embedded in it.
        print(QStringLiteral("logInMain=%1").arg(app.logWindow->window() == gMainWindow ? 1 : 0));
    }
}

// Runs one scenario from start to end and returns the exit code of the child. Anything but 0 makes
// the parent's run() report a failure.
int runChild(const QString& scenario, char** argv)
{
    // Before the application is built, so that every reading from its construction on uses the
    // fake time.
    Clock::install(&fakeClock);
    int argc = 1;  // the scenario is no file to open
    SpyApplication app(QStringLiteral("Vespolar"), argc, argv);
    // A stub window that closes last must not quit the application on its own; the scenarios ask
    // for the quit themselves.
    app.setQuitOnLastWindowClosed(false);
    int sleeps = 0;
    // Takes the place of a real wait: it moves the fake time on and counts the calls, so a child
    // never idles and the parent can tell whether start-up waited.
    const auto sleep = [&sleeps](qint64 milliseconds) {
        ++sleeps;
        fakeClock.now += milliseconds;
    };

    // Must come before startVespolar(), which creates the interpreter.
    if (scenario == QStringLiteral("shutdown-without-interpreter")) {
        app.shutDown();
        print(QStringLiteral("steps=") + app.steps.join(QLatin1Char(',')));
        return 0;
    }

    // 300 ms is less than the minimum time of the splash screen and 5000 ms is more, so only the
    // second start can do without a wait.
    app.startupCost = scenario == QStringLiteral("slow-start") ? 5000 : 300;
    CloseRecorder recorder;
    // In place before start-up and for the rest of the child's life, so that no close can be
    // missed.
    app.installEventFilter(&recorder);
    startVespolar(app, sleep);
    print(QStringLiteral("sleeps=%1").arg(sleeps));

    if (scenario == QStringLiteral("start") || scenario == QStringLiteral("slow-start")) {
        printFacts(app);
        return 0;
    }
    if (scenario == QStringLiteral("document-alert")) {
        // Has to be ready before showWarning(), which returns only after the box has been
        // answered.
        ModalAnswerer answerer;
        answerer.pressReturn([](QWidget* modal) {
            print(QStringLiteral("alertCaption=") + modal->windowTitle());
            for (QLabel* label : modal->findChildren<QLabel*>()) {
                // A message box may hold other labels, such as its icon, so only the one with the
                // expected text is printed.
                if (label->text() == QStringLiteral("The file is damaged."))
                    print(QStringLiteral("alertText=") + label->text());
            }
        });
        GraphDocument::showWarning(QStringLiteral("Open Graph"), QStringLiteral("The file is damaged."));
        print(QStringLiteral("answered=%1").arg(answerer.allAnswered() ? 1 : 0));
        return 0;
    }
    if (scenario == QStringLiteral("shutdown")) {
        // Drops the steps of the start-up, leaving only what shutDown() does.
        app.steps.clear();
        app.shutDown();
        // The second call must add nothing to the steps.
        app.shutDown();
        print(QStringLiteral("steps=") + app.steps.join(QLatin1Char(',')));
        return 0;
    }
    if (scenario == QStringLiteral("run-sigterm")) {
        // The menu entry of the program written by initTestCase(), which the child finds through
        // the plug-in folder in its environment.
        QAction* endless = nullptr;
        for (QAction* action : gProgramManager->programMenu->actions()) {
            if (action->text() == QStringLiteral("Endless"))
                endless = action;
        }
        // The parent reports this as "exit 3", which tells a program that was not loaded from a
        // quit that went wrong.
        if (!endless)
            return 3;
        // Started from the event loop, since the program never ends by itself and a direct call
        // would not get as far as exec().
        QTimer::singleShot(0, endless, &QAction::trigger);
        // These 500 ms are real time, not the fake clock's. By then the run has begun, so the
        // signal arrives in the middle of it.
        QTimer::singleShot(500, [] { std::raise(SIGTERM); });
        // Switched on again because this scenario waits in exec() and needs the loop to end once
        // the windows are closed.
        app.setQuitOnLastWindowClosed(true);
        const int code = app.exec();
        print(QStringLiteral("exit=%1").arg(code));
        print(QStringLiteral("closes=") + closes.join(QLatin1Char(',')));
        print(QStringLiteral("nestingAtLogClose=%1").arg(recorder.nestingAtLogClose));
        return 0;
    }

    // The quit scenarios.
    QList<StubWindow*> graphs;
    QList<StubWindow*> texts;
    if (scenario != QStringLiteral("quit-no-graphs")) {
        for (int n = 1; n <= 3; ++n)
            graphs << new StubWindow(QStringLiteral("G%1").arg(n), true);
        texts << new StubWindow(QStringLiteral("T"), false);
        // Printed so that the parent can check that a graph window is not taken for a text window.
        print(QStringLiteral("graphIsText=%1").arg(gWindowManager->isATextWindow(graphs.first()) ? 1 : 0));
    } else {
        texts << new StubWindow(QStringLiteral("T1"), false) << new StubWindow(QStringLiteral("T2"), false);
        gWindowManager->windowActivated(texts.first());  // T1 in front of T2
    }
    if (scenario == QStringLiteral("quit-refused"))
        graphs.at(1)->refuse = true;
    if (scenario == QStringLiteral("quit-deleting")) {
        // G2 is destroyed while G3 closes, before its own turn. It gets no close event and so
        // never appears in closes, and the quit has to go on to G1 without touching it. The
        // QPointer keeps the delete harmless if G2 is already gone.
        QPointer<StubWindow> second = graphs.at(1);
        graphs.at(2)->onClose = [second, &app] {
            delete second.data();
            app.quitViaMenu();  // a second request during the quit
        };
    }

    std::unique_ptr<ModalAnswerer> answerer;
    if (scenario.startsWith(QStringLiteral("quit-log-"))) {
        // Text in the log makes it a changed document, so closing it brings up the question about
        // saving.
        app.logWindow->editor->append(QStringLiteral("Mean = 1.5 mV"));
        // Made only for these scenarios, as the other ones expect no question.
        answerer = std::make_unique<ModalAnswerer>();
        const QString button = scenario == QStringLiteral("quit-log-cancel") ? QStringLiteral("Cancel")
                                                                              : QStringLiteral("Don't Save");
        answerer->clickButton(button, [](QWidget* modal) {
            print(QStringLiteral("questionCaption=") + modal->windowTitle());
            // The name Qt gives to the text label of a message box.
            if (auto* label = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                print(QStringLiteral("question=") + label->text());
            QStringList buttons;
            for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
                buttons << button->text();
            // Sorted, so that the result does not depend on the order in which the box lays out
            // its buttons for the platform.
            buttons.sort();
            print(QStringLiteral("buttons=") + buttons.join(QLatin1Char(',')));
        });
    }

    // The windows are closed inside this call, so the state printed below is the result of the
    // finished or refused quit.
    app.quitViaMenu();
    if (answerer)
        print(QStringLiteral("answered=%1").arg(answerer->allAnswered() ? 1 : 0));
    print(QStringLiteral("closes=") + closes.join(QLatin1Char(',')));
    print(QStringLiteral("quitting=%1").arg(app.quitting ? 1 : 0));
    print(QStringLiteral("logOpen=%1").arg(app.logWindow && app.logWindow->isVisible() ? 1 : 0));
    // Is 1 only if both toolbar keys are in the store. The parent expects this after a refused or
    // cancelled quit as well.
    print(QStringLiteral("toolbarKeys=%1")
              .arg(store().contains(QStringLiteral("/fNumberOfToolbars"))
                   && store().contains(QStringLiteral("/fToolbarsAtBottom"))));
    return 0;
}

// "key=value" lines of a child's output.
QHash<QString, QString> facts(const QByteArray& output)
{
    // Splits each line at its first equals sign, so a value may contain further ones. Lines
    // without a key are skipped, and of two lines with the same key the later one counts.
    QHash<QString, QString> result;
    for (const QByteArray& line : output.split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            result.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return result;
}

void writeProgram(const QString& folder, const QString& name, const QByteArray& text)
{
    // The file is closed, and its text written out, when this object goes out of scope.
    QFile file(folder + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class StartQuitTest : public QObject
{
    Q_OBJECT

private:
    // The plug-in folder of every child, filled once by initTestCase().
    QTemporaryDir plugIns;

    // Runs a scenario in a child process, optionally from a copy of this program that has no
    // resources beside it; the child's "key=value" lines.
    QHash<QString, QString> run(const QString& scenario, const QString& program = QString())
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child inherits the whole environment and gets this one variable in addition.
        environment.insert(QStringLiteral("VESPOLAR_PLUGIN_FOLDER"), plugIns.path());
        child.setProcessEnvironment(environment);
        // Only standard output is captured for the facts; messages on standard error appear in the
        // output of the test.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program.isEmpty() ? QCoreApplication::applicationFilePath() : program,
                    {QStringLiteral("--child"), scenario});
        // A timeout of two minutes, a crash and an exit code other than 0 all give a single
        // "failed" entry. Tests look for that key first, so that the cause is shown instead of a
        // missing value.
        if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit
            || child.exitCode() != 0)
            return {{QStringLiteral("failed"), QStringLiteral("exit %1").arg(child.exitCode())}};
        return facts(child.readAllStandardOutput());
    }

    static void setSingleMainWindow(bool single)
    {
        // The child reads this from the store at its start, so it is synchronised to disk before
        // run() is called.
        Settings settings = store();
        settings.write(QStringLiteral("/fSingleMainWindow"), single);
        settings.sync();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(plugIns.isValid());
        // Never ends by itself: i is set to 1 in every round, so the condition i >= 0 stays true.
        // Only the run-sigterm scenario starts it.
        writeProgram(plugIns.path(), QStringLiteral("Endless.vptx"),
                     "LocalLanguage Pascal\n"
                     "program Endless;\n"
                     "var i: integer;\n"
                     "begin\n"
                     "  i := 0;\n"
                     "  while i >= 0 do\n"
                     "    i := 1\n"
                     "end;\n");
    }

    // A child may write its preferences when it quits. Clearing the store keeps them from steering
    // the start of the next one.
    void init() { clearStore(); }

    void startUpRunsItsStepsInOrder()
    {
        const QHash<QString, QString> seen = run(QStringLiteral("start"));
        QVERIFY2(!seen.contains(QStringLiteral("failed")), qPrintable(seen.value(QStringLiteral("failed"))));
        const QStringList steps = seen.value(QStringLiteral("steps")).split(QLatin1Char(','));
        // The comparison is exact, so a new, moved or repeated step has to be entered here.
        // updateSplashScreen stands three times: after the splash screen is made, after the log
        // window and after the macro toolbars.
        QCOMPARE(steps,
                 (QStringList{"setGlobalDefaults", "setStateDefaults", "readPreferences", "setTranslator",
                              "createTextSearch", "loadSettings", "createWindowManager", "loadToolbarSettings",
                              "createInterpreter", "createProgramManager", "createTextBuffer",
                              "createConnections", "createSplashScreen", "updateSplashScreen",
                              "createMainWindow", "createLogWindow", "updateSplashScreen", "loadGraphPlugins",
                              "unloadGraphPlugIns", "createGraphMacroToolbars", "updateSplashScreen", "createUtilityToolbars",
                              "deleteSplashScreen", "activateLogWindow", "installAppleEventHandler",
                              "installSignalHandlers", "checkForUpdate"}));
    }

    void splashShowsForItsMinimumTime_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("slept");
        // In milliseconds of the fake clock.
        QTest::addColumn<int>("shownAtLeast");
        // The start-up takes 300 ms, so the rest up to 2000 ms has to come from the sleep
        // function.
        QTest::newRow("300 ms start-up waits") << "start" << true << 2000;
        // 5000 ms are already beyond the minimum, so there must be no call of the sleep function.
        QTest::newRow("5000 ms start-up does not") << "slow-start" << false << 5000;
    }

    void splashShowsForItsMinimumTime()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, slept);
        QFETCH(int, shownAtLeast);
        const QHash<QString, QString> seen = run(scenario);
        QCOMPARE(seen.value(QStringLiteral("splash")), QStringLiteral("1"));
        QCOMPARE(seen.value(QStringLiteral("sleeps")) != QStringLiteral("0"), slept);
        const int elapsed = seen.value(QStringLiteral("splashElapsed")).toInt();
        // The margin of 1000 ms is needed because each reading of the fake clock adds a
        // millisecond and a wait may run a little past its end.
        QVERIFY2(elapsed >= shownAtLeast && elapsed < shownAtLeast + 1000, qPrintable(QString::number(elapsed)));
        QCOMPARE(seen.value(QStringLiteral("label")), QStringLiteral("Version ") + vespolarVersion());
        // The order is x, y, width, height, as printed by deleteSplashScreen() in the child.
        QCOMPARE(seen.value(QStringLiteral("labelGeometry")), QStringLiteral("76,260,293,20"));
        QCOMPARE(seen.value(QStringLiteral("labelColor")), QStringLiteral("#ffffff"));
    }

    void withoutThePictureThereIsNoSplash()
    {
        QTemporaryDir bare;
        // The copy stands alone in an empty folder, so the program finds no picture beside it.
        const QString copy = bare.filePath(QStringLiteral("startquit"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        // The copy has to be executable for its owner before it can be started.
        QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner));
        const QHash<QString, QString> seen = run(QStringLiteral("start"), copy);
        QVERIFY2(!seen.contains(QStringLiteral("failed")), qPrintable(seen.value(QStringLiteral("failed"))));
        QCOMPARE(seen.value(QStringLiteral("splash")), QStringLiteral("0"));
        // Without a splash screen there is nothing to keep on show, so start-up must not wait. It
        // still has to get as far as its last step.
        QCOMPARE(seen.value(QStringLiteral("sleeps")), QStringLiteral("0"));
        QVERIFY(seen.value(QStringLiteral("steps")).endsWith(QStringLiteral("checkForUpdate")));
    }

    void windowModes_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("separate windows") << false;
        QTest::newRow("single main window") << true;
    }

    void windowModes()
    {
        QFETCH(bool, single);
        setSingleMainWindow(single);
        const QHash<QString, QString> seen = run(QStringLiteral("start"));
        // The main window exists in both modes and has its caption, but it is visible only in the
        // single window mode.
        QCOMPARE(seen.value(QStringLiteral("mainVisible")), single ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(seen.value(QStringLiteral("mainCaption")), QStringLiteral("Vespolar"));
        // The log is the first window registered, so it has number 1 in both modes.
        QCOMPARE(seen.value(QStringLiteral("logNumber")), QStringLiteral("1"));
        QCOMPARE(seen.value(QStringLiteral("logCaption")), QStringLiteral("Vespolar Log"));
        QCOMPARE(seen.value(QStringLiteral("logInMain")), single ? QStringLiteral("1") : QStringLiteral("0"));
    }

    void quitClosesInOrder_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("closes");
        // Also marks the rows in which the quit is stopped: where the log stays open, the quitting
        // flag must be back to 0.
        QTest::addColumn<bool>("logOpen");
        QTest::newRow("graphs last made first") << "quit" << false << "G3,G2,G1,T,log,main" << false;
        QTest::newRow("single main window") << "quit" << true << "G3,G2,G1,T,log,main" << false;
        // G3 has already closed when G2 refuses, and it stays closed.
        QTest::newRow("refusal stops the quit") << "quit-refused" << false << "G3" << true;
        // T1 was made first but brought to the front, so it closes before T2.
        QTest::newRow("no graphs: front backwards") << "quit-no-graphs" << false << "T1,T2,log,main" << false;
        // G2 is missing because it was deleted while G3 closed. The second request made at that
        // moment must not close anything twice.
        QTest::newRow("deleted window and second request") << "quit-deleting" << false << "G3,G1,T,log,main"
                                                            << false;
        // A log holding results asks about them like any changed text window.
        QTest::newRow("written log, don't save") << "quit-log-dont-save" << false << "G3,G2,G1,T,log,main"
                                                 << false;
        // The log is listed although it stays open, because its close event is recorded before the
        // question is answered. The main window is not reached.
        QTest::newRow("written log, cancel") << "quit-log-cancel" << false << "G3,G2,G1,T,log" << true;
    }

    void quitClosesInOrder()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, single);
        QFETCH(QString, closes);
        QFETCH(bool, logOpen);
        // Written after init() has cleared the store and before the child starts.
        setSingleMainWindow(single);
        const QHash<QString, QString> seen = run(scenario);
        QVERIFY2(!seen.contains(QStringLiteral("failed")), qPrintable(seen.value(QStringLiteral("failed"))));
        QCOMPARE(seen.value(QStringLiteral("closes")), closes);
        // A refused quit is over: the flag does not outlive it.
        QCOMPARE(seen.value(QStringLiteral("quitting")), logOpen ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(seen.value(QStringLiteral("logOpen")), logOpen ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(seen.value(QStringLiteral("toolbarKeys")), QStringLiteral("1"));
        // The scenario without graphs does not print this key, and the check is skipped for it.
        if (seen.contains(QStringLiteral("graphIsText")))
            QCOMPARE(seen.value(QStringLiteral("graphIsText")), QStringLiteral("0"));
        // The question and its buttons come up only in the two scenarios that write to the log.
        if (!scenario.startsWith(QStringLiteral("quit-log-")))
            return;
        QCOMPARE(seen.value(QStringLiteral("answered")), QStringLiteral("1"));
        QCOMPARE(seen.value(QStringLiteral("questionCaption")), QStringLiteral("Vespolar Log"));
        QCOMPARE(seen.value(QStringLiteral("question")),
                 QStringLiteral("Do you want to save the changes to the document?"));
        // In sorted order, with the ampersands that mark the keyboard shortcuts still in the
        // texts.
        QCOMPARE(seen.value(QStringLiteral("buttons")), QStringLiteral("&Cancel,&Don't Save,&OK"));
    }

    void shutDownUnloadsThenWritesOnce_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("steps");
        // Each step appears once although the child calls shutDown() twice.
        QTest::newRow("with an interpreter") << "shutdown" << "unloadGraphPlugIns,writePreferences";
        // Before start-up shutDown() must do nothing, so no preferences are written that were
        // never read.
        QTest::newRow("without an interpreter") << "shutdown-without-interpreter" << "";
    }

    void shutDownUnloadsThenWritesOnce()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, steps);
        const QHash<QString, QString> seen = run(scenario);
        QVERIFY2(!seen.contains(QStringLiteral("failed")), qPrintable(seen.value(QStringLiteral("failed"))));
        QCOMPARE(seen.value(QStringLiteral("steps")), steps);
    }

    void documentAlertsReachTheWarningBox()
    {
        // The alert is raised by the static GraphDocument::showWarning(), so this checks that
        // start-up has connected the document class to a real message box.
        const QHash<QString, QString> seen = run(QStringLiteral("document-alert"));
        QCOMPARE(seen.value(QStringLiteral("answered")), QStringLiteral("1"));
        QCOMPARE(seen.value(QStringLiteral("alertCaption")), QStringLiteral("Open Graph"));
        QCOMPARE(seen.value(QStringLiteral("alertText")), QStringLiteral("The file is damaged."));
    }

    void sigtermDuringARunEndsTheRunThenQuits()
    {
        const QHash<QString, QString> seen = run(QStringLiteral("run-sigterm"));
        QVERIFY2(!seen.contains(QStringLiteral("failed")), qPrintable(seen.value(QStringLiteral("failed"))));
        QCOMPARE(seen.value(QStringLiteral("exit")), QStringLiteral("0"));
        // 0 means that the run had ended before the log was asked to close. A value of 1 or more
        // would mean that it was still under way, and -1 that no close was seen.
        QCOMPARE(seen.value(QStringLiteral("nestingAtLogClose")), QStringLiteral("0"));
        // No stub windows are made in this scenario, so the log comes first.
        QVERIFY(seen.value(QStringLiteral("closes")).startsWith(QStringLiteral("log")));
    }

    void programQuitsOnSigterm()
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VESPOLAR_PLUGIN_FOLDER"), plugIns.path());
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        // Starts the real program and not a child of this test, so the real clock and the
        // program's own main() are covered too.
        program.start(QStringLiteral(VESPOLAR_EXECUTABLE), {});
        QVERIFY(program.waitForStarted());
        // Wait until the program catches SIGTERM, that is until its start-up has ended.
        const QString status = QStringLiteral("/proc/%1/status").arg(program.processId());
        const auto catchesSigterm = [&status] {
            QFile file(status);
            // A file that cannot be read counts as not ready yet, and the caller tries again.
            if (!file.open(QIODevice::ReadOnly))
                return false;
            for (const QByteArray& line : file.readAll().split('\n')) {
                // Signal n is bit n - 1 of the mask. SIGTERM is 15, so bit 14 is tested: a mask of
                // 4000 in hexadecimal, shifted right by 14, leaves 1.
                if (line.startsWith("SigCgt:"))
                    return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1) != 0;
            }
            return false;
        };
        // A SIGTERM sent before the handler is in place would kill the process outright, and the
        // exit would not count as normal.
        QTRY_VERIFY_WITH_TIMEOUT(catchesSigterm(), 120000);
        program.terminate();
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // init() cleared the store, so both keys must have been written by this process on its way
        // out.
        QVERIFY(store().contains(QStringLiteral("/fAutoSI")));
        QVERIFY(store().contains(QStringLiteral("/fNumberOfToolbars")));
    }
};

int main(int argc, char** argv)
{
    // The child branch comes before any application object is made, because a process can have
    // only one and runChild() builds its own. The parent shows no windows and manages with a
    // QCoreApplication.
    if (argc > 2 && qstrcmp(argv[1], "--child") == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), argv);
    QCoreApplication app(argc, argv);
    StartQuitTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startquit.moc"
