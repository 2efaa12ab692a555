/*
 * Replaces the panel runner and answers from two parallel lists, one entry of each per panel.
 * Since the previous runner returns on destruction, nested instances must end in reverse order.
 */
#include "support/FakeFilePanel.h"

FakeFilePanel::FakeFilePanel()
{
    m_previous = VesFileDialog::setPanelRunner([this](const FilePanelRequest& request) { return run(request); });
}

FakeFilePanel::~FakeFilePanel()
{
    VesFileDialog::setPanelRunner(std::move(m_previous));
}

void FakeFilePanel::answer(const QStringList& paths)
{
    answer(paths, QString());
}

void FakeFilePanel::answer(const QStringList& paths, const QString& filter)
{
    m_answers.append(paths);
    m_filters.append(filter);
}

void FakeFilePanel::answer(const QString& path)
{
    answer(QStringList{path});
}

void FakeFilePanel::cancel()
{
    answer(QStringList());
}

QStringList FakeFilePanel::run(const FilePanelRequest& request)
{
    m_requests.append(request);
    // Runs before the lists are checked, so a probe can still queue the answer for this panel.
    if (probe)
        probe(request);
    if (m_answers.isEmpty()) {
        ++m_unanswered;
        return {};
    }
    const QString filter = m_filters.takeFirst();
    if (!filter.isNull() && request.chosenFilter)
        *request.chosenFilter = filter;
    return m_answers.takeFirst();
}
