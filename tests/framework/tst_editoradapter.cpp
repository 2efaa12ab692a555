/*
 * Checks how the editor widget maps paragraph and index pairs to plain document positions and
 * back. Most tests load the same three-paragraph text with fill(), so a position is the
 * paragraph's start (0, 6 or 18) plus the index. Out-of-range values are expected to be clamped,
 * first the paragraph and then the index within it, and the cursor and selection calls must follow
 * the same rule.
 */
#include "framework/VesEditorEdit.h"

#include <QTest>
#include <QTextCursor>

// The paragraph/index coordinates of the editor widget: conversion to
// document positions and back, clamping, cursor and selection.
class TestEditorAdapter : public QObject
{
    Q_OBJECT

private:
    // "first" / "second line" / "third": paragraphs start at 0, 6 and 18.
    static void fill(VesEditorEdit& editor) { editor.setPlainText(QStringLiteral("first\nsecond line\nthird")); }

private slots:
    void paragraphsAndTheirText()
    {
        VesEditorEdit editor(nullptr, QStringLiteral("editor"));
        // An empty editor still has one paragraph of length 0, and asking for paragraph 3 falls
        // back to it.
        QCOMPARE(editor.paragraphs(), 1);
        QCOMPARE(editor.paragraphLength(0), 0);
        QCOMPARE(editor.text(3), QString());

        fill(editor);
        QCOMPARE(editor.paragraphs(), 3);
        QCOMPARE(editor.text(1), QStringLiteral("second line"));
        QCOMPARE(editor.paragraphLength(1), 11);
        // Paragraph -4 is clamped to the first one, and 7 below to the last, "third", with its 5
        // characters.
        QCOMPARE(editor.text(-4), QStringLiteral("first"));
        QCOMPARE(editor.paragraphLength(7), 5);
    }

    void positionsConvertBothWays_data()
    {
        QTest::addColumn<int>("paragraph");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("backParagraph");
        QTest::addColumn<int>("backIndex");

        QTest::newRow("start") << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("inside") << 1 << 3 << 9 << 1 << 3;
        QTest::newRow("end of a paragraph") << 0 << 5 << 5 << 0 << 5;
        QTest::newRow("start of the last") << 2 << 0 << 18 << 2 << 0;
        QTest::newRow("end of the text") << 2 << 5 << 23 << 2 << 5;
        QTest::newRow("negative values") << -1 << -5 << 0 << 0 << 0;
        QTest::newRow("negative index") << 1 << -3 << 6 << 1 << 0;
        // The index survives when the paragraph is clamped: 9 becomes 2, and 18 + 2 = 20.
        QTest::newRow("paragraph past the end") << 9 << 2 << 20 << 2 << 2;
        // The index stops at the end of its own paragraph, 5, and does not run on into the next.
        QTest::newRow("index past the end") << 0 << 99 << 5 << 0 << 5;
        QTest::newRow("both past the end") << 9 << 99 << 23 << 2 << 5;
    }

    void positionsConvertBothWays()
    {
        QFETCH(int, paragraph);
        QFETCH(int, index);
        QFETCH(int, position);
        QFETCH(int, backParagraph);
        QFETCH(int, backIndex);

        VesEditorEdit editor(nullptr, QStringLiteral("editor"));
        fill(editor);
        QCOMPARE(editor.positionOf(paragraph, index), position);

        // -9 is no possible result, so a value that was never written would be noticed.
        int p = -9;
        int i = -9;
        editor.paragraphIndexOf(position, &p, &i);
        QCOMPARE(p, backParagraph);
        QCOMPARE(i, backIndex);

        editor.setCursorPosition(paragraph, index);
        QCOMPARE(editor.textCursor().position(), position);
        editor.getCursorPosition(&p, &i);
        QCOMPARE(p, backParagraph);
        QCOMPARE(i, backIndex);
    }

    void selectionIsReadBackAsSet()
    {
        VesEditorEdit editor(nullptr, QStringLiteral("editor"));
        fill(editor);
        int values[4] = {9, 9, 9, 9};
        // Without a selection the call returns false and also overwrites the four values with -1.
        QVERIFY(!editor.getSelection(&values[0], &values[1], &values[2], &values[3]));
        QCOMPARE(QList<int>(values, values + 4), QList<int>({-1, -1, -1, -1}));

        editor.setSelection(1, 2, 2, 1);
        QVERIFY(editor.getSelection(&values[0], &values[1], &values[2], &values[3]));
        QCOMPARE(QList<int>(values, values + 4), QList<int>({1, 2, 2, 1}));
        // Qt gives a paragraph separator in selected text where the document has a line break.
        QCOMPARE(editor.textCursor().selectedText(), QStringLiteral("cond line") + QChar::ParagraphSeparator + u't');

        // Anchor at the "from" end, cursor at the "to" end.
        editor.setSelection(2, 1, 1, 2);
        // The anchor is at 18 + 1 = 19 and the cursor at 6 + 2 = 8, so this selection runs
        // backwards; getSelection() still reports the earlier end first.
        QCOMPARE(editor.textCursor().anchor(), 19);
        QCOMPARE(editor.textCursor().position(), 8);
        QVERIFY(editor.getSelection(&values[0], &values[1], &values[2], &values[3]));
        QCOMPARE(QList<int>(values, values + 4), QList<int>({1, 2, 2, 1}));

        // Clamped ends, and a selection of nothing is no selection.
        editor.setSelection(-3, 0, 40, 40);
        // The ends are clamped to the whole text: 5 + 1 + 11 + 1 + 5 = 23 characters with the two
        // breaks.
        QCOMPARE(editor.textCursor().selectedText().size(), 23);
        editor.setSelection(1, 4, 1, 4);
        QVERIFY(!editor.getSelection(&values[0], &values[1], &values[2], &values[3]));
    }

    void nonBmpCharacterCountsTwoIndexUnits()
    {
        VesEditorEdit editor(nullptr, QStringLiteral("editor"));
        // The middle character is a surrogate pair in UTF-16, so the paragraph is 1 + 2 + 1 = 4
        // units long and the next one starts at 5. Indexes count these units, not visible
        // characters.
        editor.setPlainText(QStringLiteral(u"a\U0001D11Eb\nz"));
        QCOMPARE(editor.paragraphLength(0), 4);
        QCOMPARE(editor.positionOf(1, 0), 5);
        editor.setCursorPosition(0, 3);
        QCOMPARE(editor.document()->characterAt(editor.textCursor().position()), QChar(u'b'));
        editor.setSelection(0, 1, 0, 3);
        QCOMPARE(editor.textCursor().selectedText(), QStringLiteral(u"\U0001D11E"));
    }
};

QTEST_MAIN(TestEditorAdapter)
#include "tst_editoradapter.moc"
