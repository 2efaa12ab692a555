#include "analysis/NewGraphDialogs.h"

#include "data/EpisodeList.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "data/Column.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

void setUp(QDialog* dialog, const char* name, bool modal, const QString& title)
{
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setModal(modal);
    dialog->setWindowTitle(title);
}

// Cancel and OK at the foot of the layout.
void addButtons(QDialog* dialog, QBoxLayout* layout)
{
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QDialog::tr("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* ok = new QPushButton(QDialog::tr("OK"), dialog);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

QCheckBox* checkBox(QWidget* parent, QLayout* layout, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    layout->addWidget(box);
    return box;
}

QRadioButton* radio(QWidget* parent, QLayout* layout, const char* name, const QString& text)
{
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    return button;
}

} // namespace

HistogramDialog::HistogramDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setUp(this, name, modal, tr("Convert Trace to Histogram"));
    auto* layout = new QVBoxLayout(this);
    radio(this, layout, "simpleHistogram", tr("Simple histogram"));
    radio(this, layout, "probabilityDensityFunction", tr("Probability density function"));
    auto* row = new QHBoxLayout;
    auto* width = new QLineEdit(this);
    width->setObjectName(QStringLiteral("binWidth"));
    auto* units = new QLabel(this);
    units->setObjectName(QStringLiteral("binWidthUnits"));
    row->addWidget(new QLabel(tr("Bin width"), this));
    row->addWidget(width);
    row->addWidget(units);
    layout->addLayout(row);
    auto* bins = new QGroupBox(this);
    auto* binLayout = new QVBoxLayout(bins);
    radio(bins, binLayout, "zeroCenteredBins", tr("Zero-centred bins"));
    radio(bins, binLayout, "zeroAlignedBins", tr("Zero-aligned bins"));
    layout->addWidget(bins);
    checkBox(this, layout, "errorBars", tr("Include error bars (\u00b11 SD)"));
    checkBox(this, layout, "confidenceIntervals", tr("Include 95% confidence interval"));
    auto* resampled = checkBox(this, layout, "resampledHistograms", tr("Include resampled histograms"));
    resampleNTimes = new QLineEdit(this);
    resampleNTimes->setObjectName(QStringLiteral("resampleNTimes"));
    layout->addWidget(resampleNTimes);
    addButtons(this, layout);
    connect(resampled, &QCheckBox::toggled, this, &HistogramDialog::resmapleHistogramsClicked);
    resmapleHistogramsClicked(false);
}

void HistogramDialog::resmapleHistogramsClicked(bool on)
{
    resampleNTimes->setEnabled(on);
}

CrossCorrelateDialog::CrossCorrelateDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setUp(this, name, modal, tr("Cross Correlate Pairs of Traces"));
    initializeScroller();
}

void CrossCorrelateDialog::initializeScroller()
{
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    for (int list = 1; list <= 2; ++list) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(list == 1 ? tr("Correlate This Trace") : tr("With This Trace"), this));
        auto* scroller = new QScrollArea(this);
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("traceFrame_%1").arg(list));
        new QVBoxLayout(frame);
        scroller->setWidget(frame);
        scroller->setWidgetResizable(true);
        column->addWidget(scroller);
        auto* buttons = new QHBoxLayout;
        auto* all = new QPushButton(tr("All"), this);
        all->setObjectName(QStringLiteral("allButton_%1").arg(list));
        auto* none = new QPushButton(tr("None"), this);
        none->setObjectName(QStringLiteral("noneButton_%1").arg(list));
        buttons->addWidget(all);
        buttons->addWidget(none);
        column->addLayout(buttons);
        lists->addLayout(column);
        auto checkAll = [frame](bool on) {
            for (QCheckBox* box : frame->findChildren<QCheckBox*>())
                box->setChecked(on);
        };
        connect(all, &QPushButton::clicked, this, [checkAll] { checkAll(true); });
        connect(none, &QPushButton::clicked, this, [checkAll] { checkAll(false); });
    }
    layout->addLayout(lists);
    addButtons(this, layout);
}

void CrossCorrelateDialog::initialize(GraphView* view)
{
    GraphDocument* document = view ? view->document : nullptr;
    if (!document)
        return;
    for (int list = 1; list <= 2; ++list) {
        auto* frame = findChild<QFrame*>(QStringLiteral("traceFrame_%1").arg(list));
        if (!frame)
            continue;
        frame->layout()->addWidget(new QLabel(QStringLiteral("#    ") + tr("Title"), frame));
        for (qsizetype i = 0; i < document->traces.size(); ++i) {
            const Trace* trace = document->traces.at(i);
            QString title = trace->yColumn ? trace->yColumn->getTitle() : QString();
            if (title.isEmpty())
                title = tr("Unnamed Trace");
            auto* box = new QCheckBox(QStringLiteral("%1    %2").arg(trace->traceNumber).arg(title), frame);
            box->setObjectName(QStringLiteral("trace_%1").arg(i));
            frame->layout()->addWidget(box);
        }
    }
}
