#pragma once

#include "framework/VesFileDialog.h"

#include <QList>

// Replaces the file panels for its lifetime: each panel returns the next
// scripted answer (an empty list, also when none is left, means Cancel) and
// every request is recorded.
class FakeFilePanel
{
public:
    FakeFilePanel();
    ~FakeFilePanel();
    FakeFilePanel(const FakeFilePanel&) = delete;
    FakeFilePanel& operator=(const FakeFilePanel&) = delete;

    void answer(const QStringList& paths);
    void answer(const QString& path);
    // The paths, with the filter the user "chose" (where the panel reports one).
    void answer(const QStringList& paths, const QString& filter);
    void cancel();

    const QList<FilePanelRequest>& requests() const { return m_requests; }
    // Panels that found no scripted answer.
    int unanswered() const { return m_unanswered; }

    // Runs while each panel "shows", before it answers.
    std::function<void(const FilePanelRequest&)> probe;

private:
    QStringList run(const FilePanelRequest& request);

    QList<QStringList> m_answers;       // scripted answers, first is next
    QList<QString> m_filters;           // filter chosen with each answer; null for none
    QList<FilePanelRequest> m_requests; // every request seen
    int m_unanswered = 0;               // panels shown without an answer
    FilePanelRunner m_previous;         // restored on destruction
};
