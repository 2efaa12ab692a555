// "Graph Information": the file kind, the counts and the sample rate of the graph.

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Variable.h"
#include "framework/FourCharCode.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphView.h"
#include "graph-view/ViewEnvironment.h"

#include <QMessageBox>

#include <cmath>

namespace {

// Builds a plain-text summary of the graph and shows it in a message box. graphInformationText
// adds one line after another and returns early once the remaining lines would have no data to
// rest on, so a graph without a document still gets its counts. The helpers turn a file type code
// into a headline and a number into scaled text with its unit. An unknown type code gives an empty
// headline, and that line is then left out.
QString headline(quint32 typeCode)
{
    struct Kind {
        quint32 code;
        const char* text;
    };
    // The strings are only marked for translation here and translated at lookup by GraphView::tr,
    // so the context given in the macro has to stay "GraphView".
    static const Kind kinds[] = {
        {fourCharCode("vplx"), QT_TRANSLATE_NOOP("GraphView", "Vespolar graph file")},
        {fourCharCode("vpld"), QT_TRANSLATE_NOOP("GraphView", "Vespolar digitized data file")},
        {fourCharCode("vplt"), QT_TRANSLATE_NOOP("GraphView", "Vespolar tab-delimited text file")},
        {fourCharCode("VpLr"), QT_TRANSLATE_NOOP("GraphView", "Vespolar 4 graph file")},
        {fourCharCode("VpLD"), QT_TRANSLATE_NOOP("GraphView", "Vespolar 4 digitized data file")},
        {fourCharCode("QDAT"), QT_TRANSLATE_NOOP("GraphView", "Imported KaleidaGraph file")},
        {fourCharCode("IGsU"), QT_TRANSLATE_NOOP("GraphView", "Imported Igor packed experiment file")},
        {fourCharCode("BWAV"), QT_TRANSLATE_NOOP("GraphView", "Imported Igor binary wave file")},
        {fourCharCode("TLC "), QT_TRANSLATE_NOOP("GraphView", "Imported Tecella file")},
    };
    for (const Kind& kind : kinds)
        if (kind.code == typeCode)
            return GraphView::tr(kind.text);
    return {};
}

// value converted to displayed units with a copy of units, and the unit text.
QString displayed(double value, SIUnits units, int figures)
{
    double lo = 0.0;
    double hi = value;
    double factor = 1.0;
    // The value goes in as the upper end of a range from 0 and is read back from hi. The
    // conversion has to come before convertToString, so that the unit text belongs to the
    // converted number.
    units.convertToDisplayed(lo, hi, factor);
    return QString::number(hi, 'g', figures) + QLatin1Char(' ') + units.convertToString(false);
}

} // namespace

QString GraphView::graphInformationText() const
{
    QString text;
    const QString kind = document ? headline(document->typeCode) : QString();
    if (!kind.isEmpty())
        text += kind + QLatin1Char('\n');

    int longest = 0;
    if (document)
        for (const Column* column : std::as_const(document->columns))
            if (column && column->dataArray)
                longest = std::max(longest, int(column->dataArray->size()));
    text += tr("Number of traces") + QStringLiteral(" : ") + QString::number(traceCount) + QLatin1Char('\n');
    text += tr("Number of data columns") + QStringLiteral(" : ")
            + QString::number(document ? document->columns.size() : 0) + QLatin1Char('\n');
    text += tr("Maximum number of points in a column") + QStringLiteral(" : ") + QString::number(longest)
            + QLatin1Char('\n');
    if (!document || document->columns.isEmpty())
        return text;

    const bool regular = document->xColumnsRegular;
    text += (regular ? tr("X-axis data is regularly spaced") : tr("X-axis data is not regularly spaced"))
            + QLatin1Char('\n');

    // Without a usable spacing the rate would be infinite: no rate line then.
    const double interval = std::fabs(document->sampleInterval);
    // The absolute value above makes a descending X axis give a positive rate. The rate needs its
    // own check: an interval of 1e-310 is finite and not zero, yet its reciprocal overflows to
    // infinity.
    const double rate = 1.0 / interval;
    if (interval == 0.0 || !std::isfinite(interval) || !std::isfinite(rate))
        return text;

    const int figures = viewEnvironment().significantFigures();
    const SIUnits& shownX = xDisplayUnits.unit.isEmpty() ? xAxisUnits : xDisplayUnits;
    SIUnits rateUnits = xAxisUnits;
    if (shownX.areTimeUnits()) {
        // Starting from a fresh SIUnits drops whatever was copied from the X axis before Hz is
        // set. For other units the copy is kept and its power becomes -1, so the rate reads as
        // "per X unit".
        rateUnits = SIUnits();
        rateUnits.unit = QStringLiteral("Hz");
    } else {
        rateUnits.power = -1;
    }
    text += (regular ? tr("Sample Rate") : tr("Approximate Sample Rate")) + QStringLiteral(" : ")
            + displayed(rate, rateUnits, figures) + QStringLiteral("   ( ") + tr("Interval") + QStringLiteral(" : ")
            + displayed(interval, xAxisUnits, figures) + QStringLiteral(" )") + QLatin1Char('\n');
    return text;
}

void GraphView::showGraphInformation()
{
    const QString text = graphInformationText();
    WindowManagerApplication* app = wmApp();
    // The flag goes up before the box opens and comes down only after processUpdateEvents, so
    // updates handled there still see it set. Without an application object the box is shown all
    // the same.
    if (app)
        app->dialogShowing = true;
    QMessageBox::about(this, tr("Graph Information"), text);
    if (app) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
}
