#pragma once

// The stand-in window of the graph-view tests and screenshots: the view with the group-tag
// frame, the comment line edit, the episode counter, the file-name label and the two
// buttons of a graph window's form. It records every call the view makes on it.

#include "graph-view/GraphViewHost.h"

#include <QStringList>
#include <QWidget>

class GraphView;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

class StandInGraphHost : public QWidget, public GraphViewHost
{
    Q_OBJECT

public:
    explicit StandInGraphHost(QWidget* parent = nullptr);

    QString windowName() const override { return objectName(); }
    void setWindowName(const QString& name) override;
    QString caption() const override { return m_caption; }
    void setCaption(const QString& text) override;
    QString filePath() const override { return m_filePath; }
    void setFilePath(const QString& path) override;
    QString fileNameLabelText() const override;
    void setFileNameLabelText(const QString& text) override;

    QFrame* groupTagsFrame() const override { return groupTags; }
    QLineEdit* commentLineEdit() const override { return comment; }
    QLabel* episodeCounterLabel() const override { return episodeCounter; }
    QAbstractButton* spreadsheetButton() const override;
    QAbstractButton* graphInformationButton() const override;

    void showFileName() override;
    void hideFileName() override;
    void setupGroupPopup() override;
    void updateGroupPopup(int groupNumber) override;
    void setActiveWindow() override;

    QPoint hostFramePosition() const override { return pos(); }
    QSize hostFrameSize() const override { return frameSize(); }
    void moveHostFrame(const QPoint& position) override;
    void resizeHostFrame(const QSize& size) override;

    bool fromToolbar() const override { return m_fromToolbar; }
    void setFromToolbar(bool raised) override { m_fromToolbar = raised; }
    bool clickToolbarButton(ToolbarButton button) override;

    GraphView* view;                  // the view of the form
    QFrame* groupTags;                // holds the tag buttons
    QLineEdit* comment;               // the document comment
    QLabel* episodeCounter;
    QLabel* fileNameLabel;
    QToolButton* showSpreadsheetButton;
    QToolButton* showGraphInformationButton;
    QStringList calls;                // every call the view made, in order

private:
    QString m_caption;
    QString m_filePath;
    bool m_fromToolbar = false;
};
