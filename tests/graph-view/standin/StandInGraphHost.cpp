/*
 * Builds a small window around a GraphView and answers the calls a view makes on its host. The
 * actions first append their name, some with an argument, to the shared list `calls`, so a test
 * can check which ones ran and in what order; the plain getters leave no entry. After that they do
 * just enough to be visible, such as setting a label or moving the window, and some do nothing
 * more.
 */
#include "standin/StandInGraphHost.h"

#include "graph-view/GraphView.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

StandInGraphHost::StandInGraphHost(QWidget* parent)
    : QWidget(parent)
{
    // Object names let a test look up the window and its parts with findChild.
    setObjectName(QStringLiteral("Graph Window"));
    comment = new QLineEdit(this);
    comment->setObjectName(QStringLiteral("comment"));
    fileNameLabel = new QLabel(this);
    fileNameLabel->setObjectName(QStringLiteral("fileNameLabel"));
    episodeCounter = new QLabel(this);
    episodeCounter->setObjectName(QStringLiteral("episodeCounter"));
    showSpreadsheetButton = new QToolButton(this);
    showSpreadsheetButton->setObjectName(QStringLiteral("showSpreadsheetButton"));
    showSpreadsheetButton->setText(QStringLiteral("Spreadsheet"));
    showGraphInformationButton = new QToolButton(this);
    showGraphInformationButton->setObjectName(QStringLiteral("showGraphInformationButton"));
    showGraphInformationButton->setText(QStringLiteral("Info"));
    groupTags = new QFrame(this);
    groupTags->setObjectName(QStringLiteral("groupTags"));
    groupTags->setFixedWidth(58);

    auto* top = new QHBoxLayout;
    top->addWidget(fileNameLabel);
    top->addWidget(comment, 1);
    top->addWidget(episodeCounter);
    top->addWidget(showSpreadsheetButton);
    top->addWidget(showGraphInformationButton);

    view = new GraphView(this, QStringLiteral("graphView"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(0);
    // The top row spans both columns, while the tags and the view share the row below with no
    // horizontal gap, so the tags sit right beside the panels.
    grid->addLayout(top, 0, 0, 1, 2);
    grid->addWidget(groupTags, 1, 0);
    grid->addWidget(view, 1, 1);
    resize(640, 480);
}

void StandInGraphHost::setWindowName(const QString& name)
{
    calls.append(QStringLiteral("setWindowName"));
    // Replaces the name given in the constructor; the visible title is set separately by
    // setCaption.
    setObjectName(name);
}

void StandInGraphHost::setCaption(const QString& text)
{
    calls.append(QStringLiteral("setCaption"));
    m_caption = text;
    setWindowTitle(text);
}

void StandInGraphHost::setFilePath(const QString& path)
{
    calls.append(QStringLiteral("setFilePath"));
    m_filePath = path;
}

QString StandInGraphHost::fileNameLabelText() const
{
    return fileNameLabel->text();
}

void StandInGraphHost::setFileNameLabelText(const QString& text)
{
    calls.append(QStringLiteral("setFileNameLabelText"));
    fileNameLabel->setText(text);
}

QAbstractButton* StandInGraphHost::spreadsheetButton() const
{
    return showSpreadsheetButton;
}

QAbstractButton* StandInGraphHost::graphInformationButton() const
{
    return showGraphInformationButton;
}

void StandInGraphHost::showFileName()
{
    calls.append(QStringLiteral("showFileName"));
    // The view's flag and the label change together here and in hideFileName, so that the two
    // agree.
    view->fileNameDisplayed = true;
    fileNameLabel->show();
}

void StandInGraphHost::hideFileName()
{
    calls.append(QStringLiteral("hideFileName"));
    view->fileNameDisplayed = false;
    fileNameLabel->hide();
}

void StandInGraphHost::setupGroupPopup()
{
    // Recorded only: there is no popup to fill.
    calls.append(QStringLiteral("setupGroupPopup"));
}

void StandInGraphHost::updateGroupPopup(int groupNumber)
{
    // The group number is part of the entry, as in "updateGroupPopup 3".
    calls.append(QStringLiteral("updateGroupPopup %1").arg(groupNumber));
}

void StandInGraphHost::setActiveWindow()
{
    // Recorded without activating the window, so focus does not move.
    calls.append(QStringLiteral("setActiveWindow"));
}

void StandInGraphHost::moveHostFrame(const QPoint& position)
{
    calls.append(QStringLiteral("moveHostFrame"));
    move(position);
}

void StandInGraphHost::resizeHostFrame(const QSize& size)
{
    calls.append(QStringLiteral("resizeHostFrame"));
    // The size is the frame's: the client gets what the decorations leave.
    resize(size - (frameSize() - this->size()));
}

bool StandInGraphHost::clickToolbarButton(ToolbarButton button)
{
    calls.append(QStringLiteral("clickToolbarButton %1").arg(int(button)));
    // No button is pressed: the caller is told false for each one, and the entry keeps the
    // button's number.
    return false;
}
