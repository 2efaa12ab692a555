/*
 * Records from construction on, so messages shown earlier are missed.
 */
#pragma once

#include <QMainWindow>
#include <QObject>
#include <QStatusBar>
#include <QStringList>

// Every non-empty message a window's status bar shows, in order.
struct StatusRecorder
{
    explicit StatusRecorder(QMainWindow* window)
    {
        // The lambda captures this: keep the recorder in place while the bar can emit.
        QObject::connect(window->statusBar(), &QStatusBar::messageChanged, window->statusBar(),
                         [this](const QString& message) {
                             // Clearing the bar emits an empty string.
                             if (!message.isEmpty())
                                 messages.append(message);
                         });
    }
    QStringList messages;
};
