#pragma once

// The episode selection forms: "Ensemble Average", "Review Episodes" and "Mask Selected
// Episodes". Each names a set of episodes, all of them or a typed list such as "1-5 7",
// and writes it into one of the view's flag arrays while the list is typed.

#include "analysis/AnalysisFormDialog.h"

#include <memory>

class GraphDocument;
class GraphView;
class QAbstractButton;
class QLineEdit;
class QRadioButton;

namespace Ui {
class AverageDialog;
class ReviewEpisodesDialog;
class MaskSelectedDialog;
}

// What the three forms share: the choice of all episodes or the typed list, and the flag
// array of the view that the list goes into.
class EpisodeSelectionDialog : public AnalysisFormDialog
{
    Q_OBJECT

public:
    ~EpisodeSelectionDialog() override;

public slots:
    // Keeps the view; the review and mask forms then show its current flags.
    virtual void initialize(GraphView* view);
    // The typed list into the flag array at once; checks "Selected".
    void selectedEpisodesChanged(const QString& text);

protected:
    using Flags = QList<bool> GraphView::*;

    EpisodeSelectionDialog(QWidget* parent, Qt::WindowFlags windowFlags, Flags flags);

    // Binds the form's shared widgets once the form is set up.
    void bindEpisodeWidgets(const char* name, bool modal, QRadioButton* all, QRadioButton* selected,
                            QLineEdit* list, QAbstractButton* ok, QAbstractButton* cancel);
    // The typed list into the flag array.
    void applyList();
    QList<bool>* flagArray() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    GraphView* graphView = nullptr;
    // Whether "All" selects the list and checks its button (average and review).
    bool allSelectsText = true;
    // Whether Ctrl+A in the list is left to the dialog's own accelerator.
    bool yieldSelectAll = true;

protected slots:
    void allClicked();
    void selectedClicked();

private:
    Flags flags;
    QRadioButton* allButton = nullptr;
    QRadioButton* selectedButton = nullptr;
    QLineEdit* list = nullptr;
};

// "Ensemble Average": the episodes to average and the statistics to add.
class AverageDialog : public EpisodeSelectionDialog
{
    Q_OBJECT

public:
    explicit AverageDialog(QWidget* parent = nullptr, const char* name = "AverageEpisodes", bool modal = true,
                           Qt::WindowFlags flags = {});
    ~AverageDialog() override;

    GraphDocument* document = nullptr;

public slots:
    // Keeps the view and its document, lists every episode and loads the boxes.
    void initialize(GraphView* view) override;

protected slots:
    // The list into the view's selection and the boxes into the preferences.
    void accept() override;
    void languageChange() override;

private:
    std::unique_ptr<Ui::AverageDialog> ui;
};

// "Review Episodes": the episodes displayed.
class ReviewEpisodesDialog : public EpisodeSelectionDialog
{
    Q_OBJECT

public:
    explicit ReviewEpisodesDialog(QWidget* parent = nullptr, const char* name = "ReviewEpisodesDialog",
                                  bool modal = true, Qt::WindowFlags flags = {});
    ~ReviewEpisodesDialog() override;

public slots:
    // The list into the displayed flags, then a full redraw.
    void accept() override;

protected slots:
    void languageChange() override;

private:
    std::unique_ptr<Ui::ReviewEpisodesDialog> ui;
};

// "Mask Selected Episodes": the episodes neither drawn nor analysed.
class MaskSelectedDialog : public EpisodeSelectionDialog
{
    Q_OBJECT

public:
    explicit MaskSelectedDialog(QWidget* parent = nullptr, const char* name = "MaskSelectedDialog",
                                bool modal = true, Qt::WindowFlags flags = {});
    ~MaskSelectedDialog() override;

public slots:
    void accept() override;

protected slots:
    void languageChange() override;

private:
    std::unique_ptr<Ui::MaskSelectedDialog> ui;
};
