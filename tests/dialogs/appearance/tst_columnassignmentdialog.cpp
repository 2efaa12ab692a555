// The two column-assignment dialogs over small graphs: the fill sequence, the column buttons
// and the focus, adding and deleting traces, what OK relinks, retitles and keeps listed, the
// error-bar rows, and the nested chain through the symbols dialog.

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/XColumn.h"
#include "dialogs/appearance/AppearanceDialogs.h"
#include "dialogs/appearance/ColumnAssignmentDialog.h"
#include "dialogs/appearance/ErrorBarColumnAssignmentDialog.h"
#include "dialogs/appearance/SymbolAndLineDialog.h"
#include "framework/FourCharCode.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/ViewDialogs.h"

#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"
#include "support/ModalAnswerer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

#include <functional>
#include <memory>

namespace {

// A shown window over the document; by default X "Stimulus" and "Y 1", "Y 2", "Y 3", one
// trace in each of groups 1, 2 and 3.
struct Graph {
    // Declared before the host so that it is destroyed after it: members go in reverse order, and
    // the view is bound to this document's address.
    GraphDocument document{fourCharCode("vplx")};
    StandInGraphHost host;
    GraphView* view = host.view;

    explicit Graph(const std::function<void(GraphDocument&)>& fill = {})
    {
        // The document is filled before the view is bound to it, and the group views come last
        // because they are made from the document's group list.
        if (fill)
            fill(document);
        else
            fillSyntheticGraph(document, {1, 1, 1});
        view->initializeGraphView(&host, &document);
        view->createGroupViewsFromGroupList();
        host.resize(600, 500);
        host.show();
        if (!QTest::qWaitForWindowExposed(&host))
            qWarning("window not exposed");
        // Delivers the events still pending after the window is exposed, so a test starts from a
        // settled window.
        QCoreApplication::processEvents();
    }
    // Indexes here start at 0, while the dialogs show numbers that start at 1: column(3) is the
    // one a field calls "4".
    Trace* trace(int i) const { return document.traces.at(i); }
    Column* column(int i) const { return document.columns.at(i); }
};

// columns columns (the first an X column) and rows traces in group 1, trace i over the
// plain column 1 + i modulo the plain ones (the X column itself when there is none).
void columnsAndTraces(GraphDocument& document, int columns, int rows)
{
    auto* x = new XColumn(0.0, 1.0, 4);
    x->setTitle(QStringLiteral("X"));
    document.appendXColumn(x);
    for (int c = 1; c < columns; ++c)
        document.appendColumn(syntheticColumn(QStringLiteral("C%1").arg(c + 1), 4));
    for (int i = 0; i < rows; ++i) {
        // With 4 columns, traces 0 to 5 get columns 1, 2, 3, 1, 2, 3. Testing the count first also
        // keeps the modulo from dividing by zero when the X column is alone.
        Column* y = columns > 1 ? document.columns.at(1 + i % (columns - 1)) : x;
        auto* trace = new Trace(i + 1, x, y);
        trace->groupNumber = 1;
        document.traces.append(trace);
    }
    // Groups are derived from the numbers stored in the traces, so every trace must be in the list
    // with its groupNumber set before this call.
    document.createGroupsFromTraceGroupNumbers();
}

// Makes a dialog directly, without the modal loop, for tests that inspect or click it themselves.
// The scroller is set up before the view is bound. There is no parent to delete the dialog, so the
// caller owns it.
template <typename Dialog>
Dialog* bound(GraphView* view)
{
    auto* dialog = new Dialog(nullptr, "dialog", true, Qt::Dialog);
    dialog->initializeScroller();
    dialog->initialize(view);
    return dialog;
}

// Casts the modal widget handed to an answerer's callback. A wrong type ends the whole run through
// qFatal, so callers can use the result without a null check.
template <typename Dialog>
Dialog* as(QWidget* modal)
{
    auto* dialog = qobject_cast<Dialog*>(modal);
    if (!dialog)
        qFatal("not the expected dialog");
    return dialog;
}

// Takes the number as the dialog shows it, starting at 1, and turns it into a list index. The
// number must belong to an existing column.
QPushButton* columnButton(ColumnListDialog* dialog, int number)
{
    return dialog->columnButtons.at(number - 1);
}

// Focus changes reach the widgets as events, so they are processed here, before the caller clicks
// a button whose effect depends on the focused field.
void focus(QWidget* field)
{
    field->setFocus();
    QCoreApplication::processEvents();
}

} // namespace

class ColumnAssignmentDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerAppearanceDialogs(); }
    // Qt Test runs this before every test function and every data row. The preferences are shared
    // by the whole program, so they are reset here; otherwise a row that changes one of them would
    // affect the rows after it.
    void init()
    {
        graphPreferences() = GraphPreferences();
        graphPreferences().fTabToNextTrace = true;
        graphPreferences().fDeleteUnusedColumns = false;
    }

    void listsShowTheDocument()
    {
        Graph graph;
        // An empty title must still give a readable button: the list shows "Unnamed Column" for
        // it.
        graph.column(2)->setTitle(QString());
        graph.trace(0)->positiveErrorColumn = graph.column(3);
        std::unique_ptr<QDialog> made(viewDialogs().columnAssignment(graph.view));
        auto* dialog = qobject_cast<ColumnAssignmentDialog*>(made.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("ColumnAssignmentDialog"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Assign X-Axis Column and Y-Axis Column to Each Trace"));
        QCOMPARE(dialog->columnButtons.size(), 4);
        QCOMPARE(dialog->columnButtons.at(1)->text(), QStringLiteral("Y 1"));
        QCOMPARE(dialog->columnButtons.at(2)->text(), QStringLiteral("Unnamed Column"));
        // The button carries its column number, starting at 1, as its object name: the third
        // column, index 2, is "3".
        QCOMPARE(dialog->columnButtons.at(2)->objectName(), QStringLiteral("3"));
        // Row 3 belongs to trace(2), which runs over columns 0 and 3, hence "1" and "4".
        QCOMPARE(dialog->xColumnFields.at(2)->text(), QStringLiteral("1"));
        QCOMPARE(dialog->yColumnFields.at(2)->text(), QStringLiteral("4"));
        QCOMPARE(dialog->traceTitleLabels.at(0)->text(), QStringLiteral("Y 1"));

        std::unique_ptr<QDialog> errors(viewDialogs().errorBarColumnAssignment(graph.view));
        auto* errorDialog = qobject_cast<ErrorBarColumnAssignmentDialog*>(errors.get());
        QVERIFY(errorDialog);
        QCOMPARE(errorDialog->objectName(), QStringLiteral("ErrorBarColumnAssignmentDialog"));
        // Only trace 1 was given a positive error column, column(3), so its field reads "4". A
        // trace without one shows an empty field, not a zero.
        QCOMPARE(errorDialog->errorColumnFields.at(0)->text(), QStringLiteral("4"));
        QCOMPARE(errorDialog->errorColumnFields.at(1)->text(), QString());
    }

    // Many rows with long titles at a large font: every row stands below the one before,
    // every text is whole, and every column of a list lies inside its scroll view.
    void listsShowWholeRows()
    {
        const QFont font = QApplication::font();
        QFont large = font;
        large.setPointSize(14);
        QApplication::setFont(large);
        Graph graph([](GraphDocument& document) {
            fillSyntheticGraph(document, {30});
            for (Column* column : std::as_const(document.columns))
                column->setTitle(column->getTitle() + QStringLiteral(" IN 0 (pA) membrane current"));
        });
        std::unique_ptr<ColumnAssignmentDialog> assign(bound<ColumnAssignmentDialog>(graph.view));
        std::unique_ptr<ErrorBarColumnAssignmentDialog> errors(bound<ErrorBarColumnAssignmentDialog>(graph.view));
        // The font belongs to the whole application, so it is put back as soon as both dialogs are
        // made and before any check can leave the test early.
        QApplication::setFont(font);

        // Each inner list is one vertical column of widgets, from top to bottom, so a widget is
        // compared with the one before it in the same list. The dialog must be shown first, since
        // positions are only meaningful once the layout has run.
        const auto check = [](ColumnListDialog* dialog, const QList<QList<QWidget*>>& columns) {
            dialog->adjustSize();
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            for (const QList<QWidget*>& column : columns) {
                for (qsizetype i = 0; i < column.size(); ++i) {
                    QWidget* widget = column.at(i);
                    const QString name = widget->property("text").toString();
                    // Line edits are left out of the width check: their size hint is a general
                    // width for typing, not the width of the text they hold.
                    if (!qobject_cast<QLineEdit*>(widget))
                        QVERIFY2(widget->width() >= widget->sizeHint().width(), qPrintable(name));
                    if (i > 0)
                        QVERIFY2(widget->y() >= column.at(i - 1)->geometry().bottom(), qPrintable(name));
                    // A scroll area puts its content widget inside a viewport, so three parents up
                    // from a row widget means content, viewport, scroll area. A dialog that nests
                    // its rows deeper would fail the check below.
                    auto* scroller = qobject_cast<QScrollArea*>(widget->parentWidget()->parentWidget()->parentWidget());
                    QVERIFY(scroller);
                    // The right edge is mapped into viewport coordinates so that it can be
                    // compared with the viewport's width. A larger value would mean that the
                    // widget is cut off at the side.
                    const int right = widget->mapTo(scroller->viewport(), QPoint(widget->width(), 0)).x();
                    QVERIFY2(right <= scroller->viewport()->width(), qPrintable(name));
                }
            }
            dialog->hide();
        };
        // Lists of labels, fields and buttons do not convert to a list of QWidget pointers as a
        // whole, so the elements are copied one by one.
        const auto widgets = [](const auto& list) { return QList<QWidget*>(list.begin(), list.end()); };
        check(assign.get(), {widgets(assign->traceNumberLabels), widgets(assign->traceTitleLabels),
                             widgets(assign->xColumnFields), widgets(assign->yColumnFields),
                             widgets(assign->columnNumberLabels), widgets(assign->columnButtons)});
        check(errors.get(), {widgets(errors->traceTitleLabels), widgets(errors->errorColumnFields),
                             widgets(errors->columnButtons)});
    }

    void fillSequence_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("pairs");
        // The sequence runs on through all fields and wraps after the last column, without
        // starting afresh on each row. Row i takes numbers 2i + 1 and 2i + 2, counted round: with
        // 5 columns the third row gets 5 and then 1, and the fourth goes on with 2 3.
        QTest::newRow("4 columns") << 4 << "1 2, 3 4, 1 2, 3 4, 1 2, 3 4";
        QTest::newRow("5 columns") << 5 << "1 2, 3 4, 5 1, 2 3, 4 5, 1 2";
        QTest::newRow("3 columns") << 3 << "1 2, 3 1, 2 3, 1 2, 3 1, 2 3";
        QTest::newRow("1 column") << 1 << "1 1, 1 1, 1 1, 1 1, 1 1, 1 1";
    }
    void fillSequence()
    {
        QFETCH(int, columns);
        QFETCH(QString, pairs);
        Graph graph([&](GraphDocument& document) { columnsAndTraces(document, columns, 6); });
        std::unique_ptr<ColumnAssignmentDialog> dialog(bound<ColumnAssignmentDialog>(graph.view));
        dialog->findChild<QPushButton*>(QStringLiteral("setColumnsXY"))->click();
        QStringList shown;
        for (int i = 0; i < 6; ++i) {
            shown << dialog->xColumnFields.at(i)->text() + QLatin1Char(' ') + dialog->yColumnFields.at(i)->text();
            const int y = dialog->yColumnFields.at(i)->text().toInt();
            // The title beside a row follows the Y column typed there, at once and before OK. The
            // field counts from 1, hence y - 1.
            QCOMPARE(dialog->traceTitleLabels.at(i)->text(), graph.column(y - 1)->getTitle());
        }
        QCOMPARE(shown.join(QStringLiteral(", ")), pairs);
        // Filling the fields changes the dialog only; the document stays untouched until OK.
        QCOMPARE(graph.document.changeCount(), 0);
    }

    void columnButtonTypesAndMovesOn_data()
    {
        QTest::addColumn<bool>("byTrace");
        QTest::newRow("by trace") << false;
        QTest::newRow("tab moves to next trace") << true;
    }
    void columnButtonTypesAndMovesOn()
    {
        QFETCH(bool, byTrace);
        graphPreferences().fTabToNextTrace = byTrace;
        Graph graph;
        std::unique_ptr<ColumnAssignmentDialog> dialog(bound<ColumnAssignmentDialog>(graph.view));
        dialog->show();
        // Waits for an active window and not just an exposed one, because hasFocus() is true only
        // for a widget in the active window.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        focus(dialog->xColumnFields.at(0));
        columnButton(dialog.get(), 4)->click();
        QCOMPARE(dialog->xColumnFields.at(0)->text(), QStringLiteral("4"));
        // From the X field of row 1 the focus goes down to the X field of row 2 when the
        // preference is set, and across to the Y field of row 1 when it is not.
        QLineEdit* next = byTrace ? dialog->xColumnFields.at(1) : dialog->yColumnFields.at(0);
        QVERIFY(next->hasFocus());
        // The next field is entirely selected, so another number replaces the old one. The check
        // after it rules out a pass in which both strings are empty.
        QCOMPARE(next->selectedText(), next->text());
        QVERIFY(!next->text().isEmpty());

        // With the focus outside the fields nothing is typed.
        dialog->setFocus();
        QCoreApplication::processEvents();
        const QString before = next->text();
        columnButton(dialog.get(), 2)->click();
        QCOMPARE(next->text(), before);
    }

    // Typing 2 as the X column of trace 2 turns the column that trace 1 uses as Y into an X
    // column. The object at that place in the list may be a new one, so both traces must point to
    // whatever stands there after OK.
    void okRelinksAColumnSharedAsYAndX()
    {
        Graph graph;
        Column* shared = graph.column(1);  // trace 1's Y
        // The answerer is prepared before the command is called, because assignXYColumns() returns
        // only when its dialog has been closed.
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [](QWidget* modal) {
            as<ColumnAssignmentDialog>(modal)->xColumnFields.at(1)->setText(QStringLiteral("2"));
        });
        graph.view->assignXYColumns();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        Column* now = graph.column(1);
        // This has to hold before the cast to XColumn a few lines down, which does no check of its
        // own.
        QVERIFY(now->isAnXAxisColumn());
        QCOMPARE(graph.trace(0)->yColumn, now);
        QCOMPARE(static_cast<Column*>(graph.trace(1)->xColumn), now);
        // The converted column must be listed among the X columns exactly once, with its data and
        // title carried over.
        QCOMPARE(graph.document.xColumns.count(static_cast<XColumn*>(now)), 1);
        QVERIFY(now->dataArray);
        QCOMPARE(now->getTitle(), QStringLiteral("Y 1"));
        Q_UNUSED(shared);
        // One OK counts as one change of the document, however many links it alters.
        QCOMPARE(graph.document.changeCount(), 1);
        graph.host.grab();  // both traces draw from the new column
    }

    void okRetitlesAndAutoScales()
    {
        Graph graph;
        // The third column loses its title, so the panel of group 2 falls back to "Column #3". The
        // dialog's own button uses a different text for such a column.
        graph.column(2)->setTitle(QString());
        graph.view->xAxisTitle = QStringLiteral("Old");
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"));
        graph.view->assignXYColumns();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(graph.view->xAxisTitle, QStringLiteral("Stimulus"));
        QCOMPARE(graph.view->xAxisUnits.unit, QStringLiteral("Hz"));
        QStringList titles;
        for (GroupView* panel : std::as_const(graph.view->groupViews))
            titles << panel->group->title;
        // The titles are sorted because the order of the panels is not what is tested here.
        titles.sort();
        QCOMPARE(titles, (QStringList{"Column #3", "Y 1", "Y 3"}));
        QCOMPARE(graph.document.changeCount(), 1);
        // All three rows name the same column as X, so OK must leave a single X column and not add
        // one for each trace.
        QCOMPARE(graph.document.xColumns.size(), 1);
    }

    void skippedRowsAndMissingRowsKeepTheirColumns_data()
    {
        QTest::addColumn<int>("rows");   // shown rows: the view may lag behind the document
        QTest::addColumn<QString>("x3"); // typed into row 3's X field when it has one
        QTest::newRow("skipped row") << 3 << "";
        QTest::newRow("out of range") << 3 << "9";
        QTest::newRow("fewer rows than traces") << 2 << "";
    }
    void skippedRowsAndMissingRowsKeepTheirColumns()
    {
        QFETCH(int, rows);
        QFETCH(QString, x3);
        Graph graph;
        // Makes the fourth column an X column and gives it to trace 3 alone, so the document now
        // has two X columns. Losing the link in trace 3 would show in the checks at the end.
        XColumn* own = graph.document.xColumnFromColumnListIndex(3);  // trace 3 over its own X
        graph.trace(2)->xColumn = own;
        // The dialog makes its rows from the view's traceCount. With 2, trace 3 has no row at all,
        // and OK must leave it alone instead of reading a field that does not exist.
        graph.view->traceCount = rows;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            ColumnAssignmentDialog* dialog = as<ColumnAssignmentDialog>(modal);
            if (dialog->xColumnFields.size() > 2)
                dialog->xColumnFields.at(2)->setText(x3);
            // A valid edit in row 2 shows that OK still applies the good rows when another one is
            // empty, out of range or absent.
            dialog->yColumnFields.at(1)->setText(QStringLiteral("2"));
        });
        graph.view->assignXYColumns();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(graph.trace(1)->yColumn, graph.column(1));
        QCOMPARE(graph.trace(2)->xColumn, own);
        QVERIFY(graph.document.xColumns.contains(own));
        // An X column used only by a trace that was passed over must stay listed, so both are
        // still there.
        QCOMPARE(graph.document.xColumns.size(), 2);
    }

    // With "Delete unused columns", OK deletes after relinking every column that no trace
    // uses as X, Y or error bar; the graph has a column "Spare" that no trace uses.
    void unusedColumnsDeleted_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("changes");
        const QStringList all{"Stimulus", "Y 1", "Y 2", "Y 3", "Spare"};
        QTest::newRow("unchecked keeps every column") << false << "" << all << 1;
        QTest::newRow("checked deletes the spare one")
            << true << "" << QStringList{"Stimulus", "Y 1", "Y 2", "Y 3"} << 1;
        // Row 2 is given column 2 as its Y, so nothing uses "Y 2" any more. It is deleted along
        // with "Spare", which shows that the search for unused columns comes after the relinking.
        QTest::newRow("a Y column given up goes too")
            << true << "retype" << QStringList{"Stimulus", "Y 1", "Y 3"} << 1;
        QTest::newRow("an error-bar column stays") << true << "error bar" << all << 1;
        // With every X field empty no row is valid, so the traces keep their columns. The deletion
        // still takes place and removes "Spare" alone.
        QTest::newRow("without a valid row") << true << "clear" << QStringList{"Stimulus", "Y 1", "Y 2", "Y 3"}
                                             << 1;
    }
    void unusedColumnsDeleted()
    {
        QFETCH(bool, checked);
        QFETCH(QString, edit);
        graphPreferences().fDeleteUnusedColumns = checked;
        Graph graph([](GraphDocument& document) {
            fillSyntheticGraph(document, {1, 1, 1});
            document.appendColumn(syntheticColumn(QStringLiteral("Spare"), 8));
        });
        // Column(4) is "Spare". As the negative error column of a trace it counts as used,
        // although neither an X nor a Y field names it.
        if (edit == QLatin1String("error bar"))
            graph.trace(0)->negativeErrorColumn = graph.column(4);
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            ColumnAssignmentDialog* dialog = as<ColumnAssignmentDialog>(modal);
            if (edit == QLatin1String("retype"))
                dialog->yColumnFields.at(1)->setText(QStringLiteral("2"));
            if (edit == QLatin1String("clear"))
                for (QLineEdit* field : std::as_const(dialog->xColumnFields))
                    field->clear();
        });
        graph.view->assignXYColumns();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QStringList titles;
        for (qsizetype i = 0; i < graph.document.columns.size(); ++i) {
            titles << graph.column(int(i))->getTitle();
            // Each column stores its own position, which must be brought up to date after a
            // deletion: when "Y 2" goes, "Y 3" moves from index 3 to 2.
            QCOMPARE(graph.column(int(i))->index, int(i));
        }
        QTEST(titles, "titles");
        QTEST(graph.document.changeCount(), "changes");
        QCOMPARE(graph.trace(1)->yColumn->getTitle(), QLatin1String(edit == QLatin1String("retype") ? "Y 1" : "Y 2"));
        graph.host.grab();  // every trace still draws
    }

    void deleteSelectedTrace_data()
    {
        QTest::addColumn<int>("focusedRow");  // -1: no row field focused
        QTest::addColumn<QStringList>("titlesLeft");
        QTest::newRow("second row") << 1 << QStringList{"Y 1", "Y 3"};
        // Without a focused row field the last trace is the one deleted, here the one over "Y 3".
        QTest::newRow("no row focused") << -1 << QStringList{"Y 1", "Y 2"};
    }
    void deleteSelectedTrace()
    {
        QFETCH(int, focusedRow);
        QFETCH(QStringList, titlesLeft);
        Graph graph;
        QStringList numbers, titles, traces;
        ModalAnswerer answerer;
        // The dialog is closed with Cancel on purpose: the button deletes from the document at
        // once, and Cancel does not bring the trace back. The labels are collected in the
        // callback, while the dialog is still open.
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) {
            ColumnAssignmentDialog* dialog = as<ColumnAssignmentDialog>(modal);
            if (focusedRow >= 0)
                focus(dialog->yColumnFields.at(focusedRow));
            else
                focus(dialog);
            dialog->findChild<QPushButton*>(QStringLiteral("deleteSelectedTraceButton"))->click();
            for (QLabel* label : std::as_const(dialog->traceNumberLabels))
                numbers << label->text();
            for (QLabel* label : std::as_const(dialog->traceTitleLabels))
                titles << label->text();
        });
        graph.view->assignXYColumns();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        for (Trace* trace : std::as_const(graph.document.traces))
            traces << trace->yColumn->getTitle();
        // The rows that remain are numbered again from 1 without a gap, even when the middle trace
        // was deleted.
        QCOMPARE(numbers, (QStringList{"1", "2"}));
        QCOMPARE(titles, titlesLeft);
        QCOMPARE(traces, titlesLeft);
        QCOMPARE(graph.document.changeCount(), 1);
    }

    // The new trace takes its group and X column from the last trace. It is added to the document
    // at the click, so it survives the Cancel that closes the dialog.
    void addATraceJoinsTheLastGroup()
    {
        Graph graph;
        int rows = 0;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) {
            ColumnAssignmentDialog* dialog = as<ColumnAssignmentDialog>(modal);
            dialog->findChild<QPushButton*>(QStringLiteral("addATraceButton"))->click();
            rows = int(dialog->xColumnFields.size());
        });
        graph.view->assignXYColumns();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(rows, 4);
        QCOMPARE(graph.document.traces.size(), 4);
        const Trace* added = graph.trace(3);
        QCOMPARE(added->groupNumber, 3);
        // Column(3) is both the last column and the Y column of trace 3, so the new trace is drawn
        // over existing data.
        QCOMPARE(added->yColumn, graph.column(3));
        QCOMPARE(added->xColumn, graph.trace(2)->xColumn);
        // Groups are looked up by group number, not by position. The group's own list must hold
        // the trace too, since a matching number in the trace alone would not make it a member.
        QVERIFY(graph.document.groups.value(3)->traces.contains(const_cast<Trace*>(added)));
        QCOMPARE(graph.document.changeCount(), 1);
    }

    void addATraceOnAnEmptyDocument_data()
    {
        QTest::addColumn<int>("columns");
        QTest::newRow("one column") << 1;
        QTest::newRow("two columns") << 2;
    }
    void addATraceOnAnEmptyDocument()
    {
        QFETCH(int, columns);
        Graph graph([&](GraphDocument& document) {
            for (int c = 0; c < columns; ++c)
                document.appendColumn(syntheticColumn(QStringLiteral("C%1").arg(c + 1), 4));
        });
        std::unique_ptr<ColumnAssignmentDialog> dialog(bound<ColumnAssignmentDialog>(graph.view));
        auto* add = dialog->findChild<QPushButton*>(QStringLiteral("addATraceButton"));
        // A trace needs separate X and Y columns here, so the button is enabled only from two
        // columns up. The row with one column ends after this check.
        QCOMPARE(add->isEnabled(), columns >= 2);
        if (columns < 2)
            return;
        add->click();
        QCOMPARE(graph.document.traces.size(), 1);
        const Trace* trace = graph.trace(0);
        // The document starts with plain columns only. Adding the first trace turns the first
        // column into an X column and uses the second as Y.
        QCOMPARE(static_cast<Column*>(trace->xColumn), graph.column(0));
        QVERIFY(graph.column(0)->isAnXAxisColumn());
        QCOMPARE(trace->yColumn, graph.column(1));
        QCOMPARE(trace->groupNumber, 1);
        // There were no groups to make panels from at the start, so the click must also create
        // group 1 and its view.
        QCOMPARE(graph.view->groupViews.size(), 1);
        QCOMPARE(dialog->yColumnFields.at(0)->text(), QStringLiteral("2"));
    }

    void errorBarRows_data()
    {
        QTest::addColumn<int>("column");    // 0: none
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("typed"); // "-": left as loaded
        QTest::addColumn<int>("columnAfter");
        QTest::addColumn<bool>("shownAfter");
        // On OK a valid number sets the column and turns the bars on, even if the number was not
        // edited, as in the last row. An empty field or a number past the 4 columns removes the
        // column and leaves the switch as it was.
        QTest::newRow("none stays none") << 0 << false << "-" << 0 << false;
        QTest::newRow("typed turns bars on") << 0 << false << "3" << 3 << true;
        QTest::newRow("cleared keeps the switch") << 2 << true << "" << 0 << true;
        QTest::newRow("out of range") << 2 << false << "9" << 0 << false;
        QTest::newRow("unchanged") << 4 << false << "-" << 4 << true;
    }
    void errorBarRows()
    {
        QFETCH(int, column);
        QFETCH(bool, shown);
        QFETCH(QString, typed);
        QFETCH(int, columnAfter);
        QFETCH(bool, shownAfter);
        Graph graph;
        Trace* trace = graph.trace(0);
        trace->positiveErrorColumn = column ? graph.column(column - 1) : nullptr;
        trace->showErrorBars = shown;
        // This dialog edits the positive error column only, so a negative one set beforehand must
        // come through every row unchanged.
        Column* negative = graph.column(2);
        trace->negativeErrorColumn = negative;
        // Set to true first, so that the last check proves that OK itself turned automatic scaling
        // of X off.
        graph.view->autoScaleX = true;
        QString loaded;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            QLineEdit* field = as<ErrorBarColumnAssignmentDialog>(modal)->errorColumnFields.at(0);
            loaded = field->text();
            if (typed != QLatin1String("-"))
                field->setText(typed);
        });
        graph.view->assignErrorBarColumns();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(loaded, column ? QString::number(column) : QString());
        QCOMPARE(trace->positiveErrorColumn, columnAfter ? graph.column(columnAfter - 1) : nullptr);
        QCOMPARE(trace->showErrorBars, shownAfter);
        QCOMPARE(trace->negativeErrorColumn, negative);
        // OK counts as one change in every row, including the one where nothing was typed and no
        // column was set.
        QCOMPARE(graph.document.changeCount(), 1);
        QVERIFY(!graph.view->autoScaleX);
    }

    void errorBarColumnButtonMovesToTheNextField()
    {
        Graph graph;
        std::unique_ptr<ErrorBarColumnAssignmentDialog> dialog(bound<ErrorBarColumnAssignmentDialog>(graph.view));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        // The second field gets a text of its own, so the check on the selection compares "4" with
        // something real and not two empty strings.
        dialog->errorColumnFields.at(1)->setText(QStringLiteral("4"));
        focus(dialog->errorColumnFields.at(0));
        columnButton(dialog.get(), 2)->click();
        QCOMPARE(dialog->errorColumnFields.at(0)->text(), QStringLiteral("2"));
        // There is one field to a row here, so the focus goes straight down to the next trace.
        QVERIFY(dialog->errorColumnFields.at(1)->hasFocus());
        QCOMPARE(dialog->errorColumnFields.at(1)->selectedText(), QStringLiteral("4"));
    }

    void nestedChainReturnsLevelByLevel()
    {
        Graph graph;
        Trace* current = graph.trace(0);
        // Group 1 holds trace(0), the trace whose error column is followed through the chain.
        graph.view->frontGroupView = graph.view->getGroupViewByGroupNumber(1);
        QStringList seen;
        QString positiveShown;
        // A click that opens the next level returns only when that level is closed, so each
        // level gets an answerer of its own, made just before the click that opens it.
        std::unique_ptr<ModalAnswerer> errorLevel, topLevel;
        ModalAnswerer answerer;
        answerer
            .clickButton(QStringLiteral("Edit All Error Bar Columns"),
                         [&](QWidget* modal) {
                             seen << modal->objectName();
                             modal->findChild<QTabWidget*>()->setCurrentIndex(3);
                             // Created here but owned outside the callbacks: it has to be in place
                             // before the click opens the next dialog, and must still exist when
                             // the outer level has returned.
                             errorLevel = std::make_unique<ModalAnswerer>();
                             errorLevel
                                 ->clickButton(QStringLiteral("Error Bar Display Options"),
                                               [&](QWidget* errors) {
                                                   seen << errors->objectName();
                                                   // The 3 is typed before the click that opens the
                                                   // inner symbols dialog and must not be lost on the
                                                   // way: the first symbols dialog is expected to show
                                                   // it at the end.
                                                   as<ErrorBarColumnAssignmentDialog>(errors)
                                                       ->errorColumnFields.at(0)
                                                       ->setText(QStringLiteral("3"));
                                                   topLevel = std::make_unique<ModalAnswerer>();
                                                   topLevel->clickButton(QStringLiteral("OK"), [&](QWidget* symbols) {
                                                       // The tab index is added to the name, so the log
                                                       // also shows that the inner symbols dialog opens on
                                                       // tab 3, the one chosen in the outer dialog.
                                                       seen << symbols->objectName()
                                                                   + QString::number(symbols->findChild<QTabWidget*>()
                                                                                         ->currentIndex());
                                                   });
                                               })
                                 .clickButton(QStringLiteral("OK"),
                                              [&](QWidget* errors) { seen << errors->objectName(); });
                         })
            .clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
                seen << modal->objectName();
                // Read after the error-bar dialog has closed, so it shows that the symbols dialog
                // still open below took over the new column.
                positiveShown = modal->findChild<QComboBox*>(QStringLiteral("positiveColumnComboBox"))->currentText();
            });
        graph.view->symbolsAndLines(0);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        // Each answerer knows only its own level, so all three are checked. The pointer is tested
        // first because it stays null if the callback that creates it never ran.
        QVERIFY(errorLevel && errorLevel->allAnswered());
        QVERIFY(topLevel && topLevel->allAnswered());
        // The names read down the chain and back up: symbols, error bars, symbols on tab 3, then
        // error bars and symbols again as the levels close one by one.
        QCOMPARE(seen, (QStringList{"symbolDialog", "ErrorBarColumnAssignmentDialog", "symbolDialog3",
                                    "ErrorBarColumnAssignmentDialog", "symbolDialog"}));
        QCOMPARE(current->positiveErrorColumn, graph.column(2));
        QCOMPARE(positiveShown, QStringLiteral("#3 : Y 2"));
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(ColumnAssignmentDialogTest)
#include "tst_columnassignmentdialog.moc"
