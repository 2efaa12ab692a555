// The analyses that make new graphs open real graph windows through the installed result
// windows, and the graph window forwards their commands to its view.

#include "GraphFixtures.h"
#include "GraphWindowList.h"
#include "GraphTestApplication.h"

#include "application/VespolarApplication.h"
#include "data/GraphDocument.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/VespolarWindowManager.h"
#include "support/LiveDialogAnswerer.h"
#include "support/ModalAnswerer.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QShortcut>
#include <QtTest>

#include <cmath>

namespace {

// The search goes by object name, in list order, so the earliest of two windows with equal names
// wins. No match gives null, which callers check before they use the result.
GraphWindow* graphWindowNamed(const QString& name)
{
    for (GraphWindow* window : graphWindows())
        if (window->objectName() == name)
            return window;
    return nullptr;
}

// A shown window named "Source" over groups of episodes holding noisy waves.
GraphWindow* sourceWindow(const QList<int>& traces)
{
    // A number in the list is the episode count of one group: {3} makes one group whose episodes
    // are listed as 1-3.
    GraphDocumentAnalyzer* document = documentWithGroups(traces);
    // Samples 0 to 7 of an episode are a common sine plus a smaller cosine. The trace number
    // shifts the cosine by 2.1 radians per episode, so the episodes differ and their average or
    // correlation is not trivial.
    for (Trace* trace : document->traces)
        for (unsigned k = 0; k < 8; ++k)
            trace->yColumn->dataArray->set(k, std::sin(k * 0.8) + 0.3 * std::cos(trace->traceNumber * 2.1 + k));
    GraphWindow* window = vespolarApp()->createGraphWindow(QStringLiteral("Source"));
    window->setDocument(document);
    window->initializeGraphWindow(QFileInfo(QStringLiteral("/tmp/Source")));
    window->setCaption(QStringLiteral("Source"));
    window->createMenus();
    window->resize(600, 400);
    window->show();
    // Drawn once, as a graph is before its menus are used: the X summary is current.
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("source window not exposed");
    // repaint() paints before it returns, where update() would merely queue the paint.
    // powerSpectrumWindowIsLogLog reads the view's xDataMin and xDataMax straight after this call.
    window->graphView->repaint();
    return window;
}

// The folder is made under the working directory. The result of mkpath() is not looked at, so a
// failure to create it shows up as a failed save in the calling test.
QString screenshotPath(const QString& name)
{
    QDir().mkpath(QStringLiteral("screenshots"));
    return QDir::current().absoluteFilePath(QStringLiteral("screenshots/") + name);
}

} // namespace

class NewGraphWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and each data row, so the result windows are
    // installed again every time.
    void init() { installGraphResultWindows(*vespolarApp()); }

    // This runs after failed tests too. The exact window counts below, such as 3 and 1, rely on no
    // window being left from an earlier row.
    void cleanup() { closeAllGraphWindows(); }

    void averageOpensARealGraphWindow()
    {
        GraphPreferences& prefs = graphPreferences();
        prefs.calculateAverage = true;
        prefs.includeConfidenceLimits = true;
        GraphWindow* source = sourceWindow({3});
        // The starting value cannot pass the later comparison with 1, so a handler that did not
        // run is noticed.
        int shortcuts = -1;
        QString listAfterSelectAll;
        ModalAnswerer answerer;
        // The answer is set up first because averageEpisodes() blocks in its modal dialog. A
        // failing QCOMPARE in the lambda leaves just the lambda, so the values are also kept in
        // outer variables and compared after the call.
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("AverageEpisodes"));
            const QList<QShortcut*> found = dialog->findChildren<QShortcut*>();
            shortcuts = int(found.size());
            QCOMPARE(found.value(0)->key(), QKeySequence(QStringLiteral("Ctrl+A")));
            auto* list = dialog->findChild<QLineEdit*>(QStringLiteral("selectedEpisodes"));
            // The list is narrowed to episode 2 first, so the text 1-3 can come only from the
            // shortcut. Emitting activated() directly avoids any dependence on keyboard focus.
            list->setText(QStringLiteral("2"));
            emit found.value(0)->activated();
            listAfterSelectAll = list->text();
        });
        source->averageEpisodes();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(shortcuts, 1);
        QCOMPARE(listAfterSelectAll, QStringLiteral("1-3"));

        GraphWindow* average = graphWindowNamed(QStringLiteral("Source Average"));
        QVERIFY(average);
        QCOMPARE(average->caption(), QStringLiteral("Source Average"));
        QVERIFY(average->isVisible());
        QCOMPARE(average->document->changeCount(), 1);
        QCOMPARE(average->document->columns.size(), 4);
        // View and window must point at the same document object; equal contents would not be
        // enough.
        QVERIFY(average->graphView->document == average->document);

        // A second average gets a name of its own.
        ModalAnswerer again;
        again.clickButton(QStringLiteral("OK"));
        source->averageEpisodes();
        QVERIFY2(again.allAnswered(), qPrintable(again.failure()));
        // The source and two averages make three, so the second average did not replace the first.
        QCOMPARE(graphWindows().size(), 3);

        average->resize(600, 400);
        QVERIFY(QTest::qWaitForWindowExposed(average));
        QVERIFY(average->grab().save(screenshotPath(QStringLiteral("average.png"))));
    }

    void powerSpectrumWindowIsLogLog()
    {
        GraphWindow* source = sourceWindow({2});
        GraphView* view = source->graphView;
        // The range is set by hand to the full data and calculatePowerSpectrum() is called on the
        // view, which goes past the range dialog that the powerSpectrum slot opens first. Both
        // limits must be set before the calculation.
        view->powerSpectrumRangeMin = view->xDataMin;
        view->powerSpectrumRangeMax = view->xDataMax;
        view->calculatePowerSpectrum();
        GraphWindow* spectrum = graphWindowNamed(QStringLiteral("Source Power Spectrum"));
        QVERIFY(spectrum);
        QVERIFY(spectrum->graphView->xLogAxis && spectrum->graphView->yLogAxis);
        // Both episodes on the one frequency column of 8-point ranges: 1.25 Hz to 5 Hz.
        QCOMPARE(spectrum->document->xColumns.size(), 1);
        QCOMPARE(spectrum->document->traces.size(), 2);
        // The second trace must share the column by pointer, not own an equal copy.
        QCOMPARE(spectrum->document->traces.at(1)->xColumn, spectrum->document->xColumns.first());
        // Eight points 0.1 s apart span 0.8 s, so the frequency step is 1 / 0.8 = 1.25 Hz and
        // index 3 holds 4 * 1.25 = 5 Hz.
        QCOMPARE(spectrum->document->xColumns.first()->dataArray->at(3), 5.0);
        spectrum->resize(600, 400);
        QVERIFY(QTest::qWaitForWindowExposed(spectrum));
        QVERIFY(spectrum->grab().save(screenshotPath(QStringLiteral("power-spectrum.png"))));
    }

    // Each forward reaches its command on the window's view: the command's first dialog.
    void forwardsReachTheViewCommands_data()
    {
        // A row gives the slot, the object name of the first dialog it opens, and whether that
        // dialog is answered by the LiveDialogAnswerer instead of the ModalAnswerer.
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("live");
        QTest::newRow("average") << "averageEpisodes" << "AverageEpisodes" << false;
        QTest::newRow("histogram") << "convertToHistogram" << "HistogramDialog" << false;
        QTest::newRow("power spectrum") << "powerSpectrum" << "rangeDialog" << true;
        QTest::newRow("cross-correlation") << "crossCorrelate" << "CrossCorrelateDialog" << false;
    }

    void forwardsReachTheViewCommands()
    {
        QFETCH(QString, slot);
        QFETCH(QString, dialog);
        QFETCH(bool, live);
        GraphWindow* source = sourceWindow({2});
        // indexOfSlot() wants the full signature with parentheses, while invokeMethod() below
        // takes the bare name.
        QVERIFY(source->metaObject()->indexOfSlot(qPrintable(slot + QStringLiteral("()"))) >= 0);
        ModalAnswerer modal;
        LiveDialogAnswerer range;
        // Only the answerer that fits the row is armed. Cancelling ends the command at its first
        // dialog, which is why the source is still the single graph window at the end.
        if (live)
            range.answer(dialog, {}, QStringLiteral("cancel"));
        else
            modal.clickButton(QStringLiteral("Cancel"),
                              [&](QWidget* posed) { QCOMPARE(posed->objectName(), dialog); });
        // A true result shows merely that the slot exists and was called; the next check proves
        // that the dialog came up.
        QVERIFY(QMetaObject::invokeMethod(source, qPrintable(slot)));
        QVERIFY(live ? range.allAnswered() : modal.allAnswered());
        QCOMPARE(graphWindows().size(), 1);
    }

    void crossCorrelateTracesForwardsItsArguments()
    {
        GraphWindow* source = sourceWindow({2});
        GraphDocument result(fourCharCode("vplx"));
        // The X column has to be there before the command runs. Start -8, step 1 and 17 points
        // give the values -8 to 8.
        result.appendXColumn(new XColumn(-8.0, 1.0, 17));
        Trace* first = source->document->traces.at(0);
        Trace* second = source->document->traces.at(1);
        source->crossCorrelateTraces(first, second, &result);
        // The X column plus one correlation column make two, so the new one is at index 1.
        QCOMPARE(result.columns.size(), 2);
        QCOMPARE(result.columns.at(1)->getTitle(), QStringLiteral("Cross-Correlation  1 : 2"));
        QCOMPARE(result.traces.at(0)->groupNumber, first->groupNumber);
    }
};

int main(int argc, char** argv)
{
    // The application object must exist before any widget, and its own class is needed here, so
    // main() is written out instead of using QTEST_MAIN.
    VespolarApplication application(QStringLiteral("Vespolar"), argc, argv);
    setUpGraphTestApplication(application);
    NewGraphWindowsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_newgraphwindows.moc"
