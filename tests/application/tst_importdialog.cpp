#include "application/FileKinds.h"
#include "application/VespolarApplication.h"
#include "support/ModalAnswerer.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QtTest>

namespace {

// The two forms a filter can take: with a pattern, which is cut from the line shown ("Patch Master
// "), and with nothing before the bracket, which is shown whole ("(raw)").
const QStringList kImportFilters = {QStringLiteral("Patch Master (*.pm)"), QStringLiteral("(raw)")};

} // namespace

class ImportDialogTest : public QObject
{
    Q_OBJECT

private:
    VespolarApplication* app() { return vespolarApp(); }
    QStringList open() { return app()->openFilterList; }

private slots:
    void initTestCase() { app()->setGlobalDefaults(); }
    // Each test starts with no import filters, so a source set by one dialog test cannot add lines
    // to the next.
    void cleanup() { app()->importFilterSource = nullptr; }

    void items_data()
    {
        QTest::addColumn<QStringList>("imports");
        QTest::addColumn<QStringList>("items");

        // Cutting the pattern leaves the blank before it, so "KaleidaGraph (*.qda)" is expected as
        // "KaleidaGraph " with its trailing space. The empty text at index 5 is the separator.
        const QStringList openKinds = {"KaleidaGraph ", "Igor Experiment ", "Igor Binary Wave ",
                                       "Axon Text Data ", "Other Text Data ", "", "Vespolar Digitized ",
                                       "pClamp ABF ", "Tecella TLC ", "MacLab Chart "};
        QTest::newRow("open kinds only") << QStringList() << openKinds;
        // The extra empty line appears only when import filters follow it; without them the list
        // ends at index 9.
        QTest::newRow("with import filters") << kImportFilters
                                             << openKinds + QStringList{"", "Patch Master ", "(raw)"};
    }

    void items()
    {
        QFETCH(QStringList, imports);
        QFETCH(QStringList, items);
        QCOMPARE(FileKinds::importDialogItems(open(), imports), items);
    }

    void preselection_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<int>("line");

        QTest::newRow("kaleidagraph") << "KaleidaGraph (*.qda)" << 0;
        QTest::newRow("chart") << "MacLab Chart (*)" << 9;
        QTest::newRow("import filter") << "(raw)" << 12;
        QTest::newRow("open-only entry") << "Vespolar (*.vplx *.vplt *.vpld)" << 0;
        QTest::newRow("separator") << "-" << 0;
        QTest::newRow("cut text") << "Tecella TLC " << 0;
    }

    void preselection()
    {
        QFETCH(QString, remembered);
        QFETCH(int, line);
        QCOMPARE(FileKinds::importDialogPreselection(open(), kImportFilters, remembered), line);
    }

    void choice_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("filter");  // empty for no choice

        QTest::newRow("first") << 0 << "KaleidaGraph (*.qda)";
        QTest::newRow("separator") << 5 << "";
        QTest::newRow("last open kind") << 9 << "MacLab Chart (*)";
        QTest::newRow("empty line") << 10 << "";
        QTest::newRow("first import filter") << 11 << "Patch Master (*.pm)";
        QTest::newRow("second import filter") << 12 << "(raw)";
        QTest::newRow("past the end") << 13 << "";
        QTest::newRow("none selected") << -1 << "";
    }

    void choice()
    {
        QFETCH(int, line);
        QFETCH(QString, filter);
        // No choice is folded into an empty string so that the table can hold it.
        QCOMPARE(FileKinds::importDialogChoice(line, open(), kImportFilters).value_or(QString()), filter);
    }

    void dialogSetsTheRememberedFilter_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("remembered");

        const QString start = QStringLiteral("Tecella TLC (*.tlc)");
        QTest::newRow("import filter") << 11 << "Import" << true << "Patch Master (*.pm)";
        QTest::newRow("open kind") << 1 << "Import" << true << "Igor Experiment (*.pxp)";
        QTest::newRow("separator line") << 5 << "Import" << false << start;
        QTest::newRow("empty line") << 10 << "Import" << false << start;
        QTest::newRow("cancel") << 0 << "Cancel" << false << start;
    }

    void dialogSetsTheRememberedFilter()
    {
        QFETCH(int, line);
        QFETCH(QString, button);
        QFETCH(bool, chosen);
        QFETCH(QString, remembered);

        app()->importFilterSource = [] { return kImportFilters; };
        app()->gSelectedFileOpenFilter = QStringLiteral("Tecella TLC (*.tlc)");
        int preselected = -1;
        bool showing = false;
        QString title;
        ModalAnswerer answerer;
        // Runs while the dialog is up and before the button is pressed, so the line set here is
        // the one that Import takes.
        answerer.clickButton(button, [&](QWidget* modal) {
            showing = app()->dialogShowing;
            title = modal->windowTitle();
            auto* combo = modal->findChild<QComboBox*>(QStringLiteral("importFormatCombo"));
            QVERIFY(combo);
            preselected = combo->currentIndex();
            combo->setCurrentIndex(line);
            // One row is enough for a picture. Its saving is not checked, so the test does not
            // depend on it.
            if (line == 11) {
                const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
                QDir().mkpath(shots);
                modal->grab().save(shots + QStringLiteral("/importdialog.png"));
            }
        });
        QCOMPARE(app()->getImportFileType(), chosen);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        // The flag must be up while the dialog is open and down again once the call has returned.
        QVERIFY(showing);
        QVERIFY(!app()->dialogShowing);
        QCOMPARE(title, QStringLiteral("Import"));
        QCOMPARE(preselected, 8);
        QCOMPARE(app()->gSelectedFileOpenFilter, remembered);
    }

    // A framed dialog centred over the window in front, whose list drops under the box.
    void dialogOpensFramedOverItsWindow()
    {
        QWidget front;
        front.setGeometry(300, 200, 640, 480);
        front.show();
        front.activateWindow();
        // The active window is the parent expected for the dialog, so activation has to be
        // complete before it opens.
        QVERIFY(QTest::qWaitForWindowActive(&front));

        QWidget* parent = nullptr;
        Qt::WindowFlags flags;
        QRect dialogFrame;
        QRect comboArea;
        QRect popupArea;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) {
            parent = modal->parentWidget();
            flags = modal->windowFlags();
            dialogFrame = modal->frameGeometry();
            auto* combo = modal->findChild<QComboBox*>(QStringLiteral("importFormatCombo"));
            if (!combo)
                return;
            combo->showPopup();
            // Mapped to screen coordinates, since the popup is a window of its own and reports its
            // geometry in them.
            comboArea = QRect(combo->mapToGlobal(QPoint(0, 0)), combo->size());
            popupArea = combo->view()->window()->geometry();
            combo->hidePopup();
        });
        QVERIFY(!app()->getImportFileType());
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));

        QCOMPARE(parent, &front);
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY2(front.frameGeometry().contains(dialogFrame.center()), "the dialog stands over its window");
        QVERIFY(comboArea.isValid());
        QCOMPARE(popupArea.left(), comboArea.left());
        // QRect::bottom() is top + height - 1. For a box at 100 with height 24 it is 123, so a
        // list starting at 124, directly under the box, still passes.
        QVERIFY2(popupArea.top() >= comboArea.top() && popupArea.top() <= comboArea.bottom() + 1,
                 "the list drops from the box");
    }
};

int main(int argc, char** argv)
{
    VespolarApplication app(QStringLiteral("Vespolar"), argc, argv);
    // Otherwise closing the last visible window could end the application between tests.
    app.setQuitOnLastWindowClosed(false);
    ImportDialogTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_importdialog.moc"
