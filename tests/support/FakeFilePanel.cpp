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
    m_answers.append(paths);
}

void FakeFilePanel::answer(const QString& path)
{
    m_answers.append(QStringList{path});
}

void FakeFilePanel::cancel()
{
    m_answers.append(QStringList());
}

QStringList FakeFilePanel::run(const FilePanelRequest& request)
{
    m_requests.append(request);
    if (probe)
        probe(request);
    if (m_answers.isEmpty()) {
        ++m_unanswered;
        return {};
    }
    return m_answers.takeFirst();
}
