// Episode averaging: the point-by-point ensemble average of the taking-part episodes of
// every visible group, with the optional spread statistics, in a new graph window.

#include "analysis/EpisodeDialogs.h"
#include "analysis/NewGraphSupport.h"
#include "analysis/ResultWindows.h"
#include "data/Column.h"
#include "data/EpisodeList.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"
#include "graph-view/OptionDialog.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

using namespace newgraphs;

namespace {

// One taking-part episode of a group: its trace and where it starts on the result X.
struct Episode {
    Trace* trace;
    // Result index on which the episode's point 0 falls. It is 0 until the first X values are
    // found to differ, and a negative value means that the first points lie before the result
    // begins.
    long long offset;
    long long length;
};

long long yLength(const Trace* trace)
{
    return trace->yColumn && trace->yColumn->dataArray ? trace->yColumn->dataArray->size() : 0;
}

// A trace with a missing or empty X column counts as starting at 0.0, so the alignment test can
// compare two traces without null checks of its own.
double firstX(const Trace* trace)
{
    return trace->xColumn && trace->xColumn->dataArray && trace->xColumn->dataArray->size() > 0
               ? trace->xColumn->dataArray->at(0)
               : 0.0;
}

// The Y values of a trace as doubles.
std::vector<double> yValues(const Trace* trace)
{
    const long long n = yLength(trace);
    std::vector<double> values(size_t(std::max(n, 0LL)));
    if (n > 0)
        trace->yColumn->dataArray->copyToArray(values.data(), unsigned(n));
    return values;
}

// The argument is a copy, so the group's own units stay as they are. A variance is in squared
// units: power 1 becomes 2.
SIUnits doubledPower(SIUnits units)
{
    units.power = short(units.power * 2);
    return units;
}

} // namespace

// Runs the options dialog and, on OK, goes on to calculateAverage(). No choices are handed over
// here: the calculation reads graphPreferences() and the view's episode selection.
void GraphView::averageEpisodes()
{
    std::unique_ptr<QDialog> dialog(new AverageDialog(nullptr, "AverageEpisodes", true));
    // The one select-all accelerator of the dialog.
    auto* selectAll = new QShortcut(QKeySequence(tr("CTRL+A", "Standard 'Select All' Cmd key")), dialog.get());
    QObject::connect(selectAll, SIGNAL(activated()), dialog.get(), SLOT(allClicked()));

    OptionDialogPlacement placement;
    placement.locationX = &GraphPreferences::averageDialogLocationX;
    placement.locationY = &GraphPreferences::averageDialogLocationY;
    placement.origin = OptionDialogPlacement::Origin::View;
    placement.afterPlacing = [this](QDialog* shown) {
        if (auto* form = qobject_cast<AverageDialog*>(shown))
            form->initialize(this);
    };
    // The view may be destroyed while the dialog runs, so the pointer is tested before a member is
    // used again. The dialog has no parent and is deleted here before the calculation starts.
    QPointer<GraphView> view(this);
    const bool accepted = runOptionDialog(dialog.get(), this, placement) == QDialog::Accepted;
    dialog.reset();
    if (accepted && view)
        calculateAverage();
}

// Gathers the episodes, settles one X column for the whole result, then works out each group's
// statistics from that group's own episodes. The output goes into a new document held by a
// unique_ptr until openResult(), so a return on the way discards it.
void GraphView::calculateAverage()
{
    if (!document)
        return;
    const QString caption = graphWindow ? graphWindow->caption() : QString();
    const double interval = document->sampleInterval;
    // Episodes are matched sample by sample, so one finite interval must hold for them all. It
    // must not be 0, as it is a divisor further down; it may be negative, for falling X.
    if (!document->xIntervalsEqual || interval == 0.0 || !std::isfinite(interval)) {
        warn(translated("Warning"),
             translated("Can't calculate ensemble average of the file '%1' \nbecause some episodes do not have x-axis "
                        "data spaced at a constant sample interval, \nor because some episodes have different sample "
                        "intervals from other episodes.")
                 .arg(caption));
        return;
    }

    // The taking-part episodes of every visible group, in panel creation order.
    struct GroupEpisodes {
        Group* group;
        QList<Episode> episodes;
    };
    QList<GroupEpisodes> groups;
    for (GroupView* panel : std::as_const(groupViews)) {
        if (!panel || panel->hidden || !panel->group)
            continue;
        GroupEpisodes entry{panel->group, {}};
        for (int i = 0; i < episodeCount; ++i) {
            // Episode i is trace i in each group, so one index serves both the selection and the
            // trace list. A group with fewer traces has no such episode.
            if (skipAnalysisEpisodeAtIndex(i) || i >= panel->group->traces.size())
                continue;
            if (Trace* trace = panel->group->traces.at(i))
                entry.episodes.append({trace, 0, yLength(trace)});
        }
        groups.append(entry);
    }

    XColumn* referenceX = nullptr;
    bool misaligned = false;
    bool firstXDiffered = false;
    // Each episode is compared with the first of its own group, in first X and in length, and the
    // search ends at the first mismatch. The X column of the first episode met becomes the model
    // for an aligned result.
    for (const GroupEpisodes& entry : std::as_const(groups)) {
        if (entry.episodes.isEmpty())
            continue;
        const Trace* first = entry.episodes.first().trace;
        if (!referenceX)
            referenceX = first->xColumn;
        for (const Episode& episode : entry.episodes) {
            if (firstX(episode.trace) != firstX(first)) {
                misaligned = firstXDiffered = true;
                break;
            }
            if (episode.length != yLength(first)) {
                misaligned = true;
                break;
            }
        }
        if (misaligned)
            break;
    }
    if (!referenceX || !referenceX->dataArray)
        return;

    long long n = 0;
    XColumn* resultX = nullptr;
    if (!misaligned) {
        // Aligned episodes keep the model's X values as they are; they are copied and not rebuilt
        // from the interval.
        n = document->longestColumnLength;
        auto values = workingArray<double>(referenceX->dataArray->size());
        if (!values) {
            memoryError();
            return;
        }
        referenceX->dataArray->copyToArray(values->data(), unsigned(values->size()));
        Column* copy = valueColumn(xAxisTitle, xAxisUnits, values->data(), (long long)values->size());
        if (!copy) {
            memoryError();
            return;
        }
        resultX = new XColumn(copy);
        delete copy;
    } else {
        if (!document->xColumnsRegular) {
            warn(translated("Warning"),
                 translated("Cannot ensemble average the file '%1' \nbecause some episodes are not aligned. \n\nTry "
                            "resampling the data (via Utilities -> Graph Utilities).")
                     .arg(caption));
            return;
        }
        const double step = std::fabs(interval);
        // Adding 0.5 before floor rounds to the nearest whole step, and the final 1 counts both
        // end points: X from 0 to 10 with a step of 0.5 gives 20 steps and 21 points.
        const double count = std::floor((xDataMax - xDataMin) / step + 0.5) + 1.0;
        // Tested before the conversion, since turning an out-of-range double into an integer is
        // undefined. The negated form also turns away NaN, which fails both comparisons.
        if (!(count >= 1.0 && count <= double(0x7fffffff))) {
            memoryError();
            return;
        }
        n = (long long)count;
        const double start = interval > 0 ? xDataMin : xDataMax;
        resultX = seriesXColumn(xAxisTitle, xAxisUnits, start, interval, n);
        if (firstXDiffered) {
            // Offsets count from the result's first X, on rising and on falling X alike.
            for (GroupEpisodes& entry : groups)
                for (Episode& episode : entry.episodes) {
                    const double x = firstX(episode.trace);
                    // With a step of 0.5 and a result from 0, a first X of 2 gives 2 / 0.5 = 4, so
                    // the episode's point 0 goes to result point 4. On falling X from 10, a first
                    // X of 8 gives the same 4.
                    const double shift = interval > 0 ? x - xDataMin : xDataMax - x;
                    episode.offset = (long long)std::floor(shift / step + 0.5);
                }
        }
    }

    const GraphPreferences& prefs = graphPreferences();
    // Allocated once and reused for each group. count holds how many episodes reach each point, ss
    // the squared deviations from the mean; work1, work2 and result change their meaning from one
    // statistic to the next.
    auto sum = workingArray<double>(n);
    auto count = workingArray<qint32>(n);
    auto mean = workingArray<double>(n);
    auto ss = workingArray<double>(n);
    auto work1 = workingArray<double>(n);
    auto work2 = workingArray<double>(n);
    auto result = workingArray<double>(n);
    // resultX is tested here too, as the pointer from seriesXColumn() has not been checked yet.
    // Until the document receives it, each early exit has to delete it by hand.
    if (!sum || !count || !mean || !ss || !work1 || !work2 || !result || !resultX) {
        delete resultX;
        memoryError();
        return;
    }

    std::unique_ptr<GraphDocument> created(resultWindows() ? resultWindows()->newDocument() : nullptr);
    if (!created) {
        delete resultX;
        return;
    }
    GraphDocument& out = *created;
    out.appendXColumn(resultX);
    // Null means that the column could not be made; the caller then sets failed and leaves the
    // group loop. Otherwise the column is already in the document and a trace can refer to it.
    auto addColumn = [&](const char* title, const SIUnits& units, const std::vector<double>& values) -> Column* {
        Column* column = valueColumn(translated(title), units, values.data(), n);
        if (column)
            out.appendColumn(column);
        return column;
    };

    int firstE = -1;
    bool failed = false;
    // The vectors inside the loop throw when memory runs out, while the column helpers return
    // null; both ways end in the same failed flag.
    try {
        for (const GroupEpisodes& entry : std::as_const(groups)) {
            const QList<Episode>& episodes = entry.episodes;
            const int e = int(episodes.size());
            if (e == 0)
                continue;
            if (firstE < 0)
                firstE = e;
            // The number places each statistic. For group 2 the average goes to 2, the S.D. to
            // 102, the S.E.M. to 202, the variance to 302, the residual variance to 402 and the
            // trial-to-trial variance to 502.
            const int g = entry.group->groupNumber;
            const SIUnits& units = entry.group->units;

            std::fill(sum->begin(), sum->end(), 0.0);
            std::fill(count->begin(), count->end(), 0);
            std::vector<std::vector<double>> data;
            data.reserve(size_t(e));
            for (const Episode& episode : episodes) {
                data.push_back(yValues(episode.trace));
                const std::vector<double>& y = data.back();
                // Clips the episode to the result at both ends. With n = 21 and offset 4, a
                // 30-point episode adds its points 0 to 16 to result points 4 to 20; with offset
                // -3 it begins at its point 3, on result point 0.
                const long long points = std::min<long long>((long long)y.size(), n - episode.offset);
                for (long long k = std::max(0LL, -episode.offset); k < points; ++k) {
                    (*sum)[size_t(episode.offset + k)] += y[size_t(k)];
                    ++(*count)[size_t(episode.offset + k)];
                }
            }
            // The divisor is the number of episodes at this point and not e, so misaligned
            // episodes do not pull the mean down where some are absent. A point that none reaches
            // gets 0.
            for (long long j = 0; j < n; ++j)
                (*mean)[size_t(j)] = (*count)[size_t(j)] >= 1 ? (*sum)[size_t(j)] / (*count)[size_t(j)] : 0.0;
            // Runs f(episode index, point k on the episode, point j on the result, value).
            auto forEachPoint = [&](auto&& f) {
                for (int i = 0; i < e; ++i) {
                    const std::vector<double>& y = data[size_t(i)];
                    const long long offset = episodes.at(i).offset;
                    const long long points = std::min<long long>((long long)y.size(), n - offset);
                    for (long long k = std::max(0LL, -offset); k < points; ++k)
                        f(i, k, offset + k, y[size_t(k)]);
                }
            };

            // Stays null when the average is not wanted; the confidence limits and error bars are
            // then left out, as they belong to its trace.
            Trace* averageTrace = nullptr;
            if (prefs.calculateAverage) {
                Column* column = valueColumn(entry.group->title, units, mean->data(), n);
                if (!column) {
                    failed = true;
                    break;
                }
                out.appendColumn(column);
                averageTrace = appendTrace(out, resultX, column, g);
            }

            const bool spread = prefs.calculateEnsembleSD || prefs.calculateEnsembleSEM || prefs.calculateEnsembleVar ||
                                prefs.includeErrorBars || prefs.includeConfidenceLimits;
            if (e > 1 && spread) {
                std::fill(ss->begin(), ss->end(), 0.0);
                forEachPoint([&](int, long long, long long j, double y) {
                    const double d = y - (*mean)[size_t(j)];
                    (*ss)[size_t(j)] += d * d;
                });
                // S.D. into work1, S.E.M. into work2.
                for (long long j = 0; j < n; ++j) {
                    const int c = (*count)[size_t(j)];
                    // Values 1, 2 and 3 have mean 2 and squared deviations adding up to 2, so the
                    // S.D. is sqrt(2 / 2) = 1 and the S.E.M. 1 / sqrt(3), about 0.58. Fewer than
                    // two values give 0.
                    const double sd = c >= 2 ? std::sqrt((*ss)[size_t(j)] / (c - 1)) : 0.0;
                    (*work1)[size_t(j)] = sd;
                    (*work2)[size_t(j)] = c >= 2 ? sd / std::sqrt(double(c)) : 0.0;
                }
                if (prefs.calculateEnsembleSD) {
                    Column* column = addColumn("Standard Deviation", units, *work1);
                    if (!column) {
                        failed = true;
                        break;
                    }
                    appendTrace(out, resultX, column, g + 100);
                }
                if (prefs.includeConfidenceLimits && averageTrace) {
                    // The limits lie two standard errors from the mean: mean 2 and S.E.M. 0.58
                    // give 3.16 and 0.84. They carry the number g itself and so share the
                    // average's group.
                    for (int sign : {1, -1}) {
                        for (long long j = 0; j < n; ++j)
                            (*result)[size_t(j)] = (*mean)[size_t(j)] + sign * 2.0 * (*work2)[size_t(j)];
                        const char* title = sign > 0 ? "Upper 95% Confidence Limit" : "Lower 95% Confidence Limit";
                        Column* column = addColumn(title, units, *result);
                        if (!column) {
                            failed = true;
                            break;
                        }
                        appendTrace(out, resultX, column, g)->color = Qt::gray;
                    }
                    // The break above leaves only the loop over the two signs; this one leaves the
                    // group loop.
                    if (failed)
                        break;
                }
                const bool bars = prefs.includeErrorBars && averageTrace;
                if (prefs.calculateEnsembleSEM || bars) {
                    Column* column = addColumn("Standard Error", units, *work2);
                    if (!column) {
                        failed = true;
                        break;
                    }
                    // One column of standard errors can serve twice, as the error bars of the
                    // average and as a trace of its own.
                    if (bars) {
                        averageTrace->positiveErrorColumn = column;
                        averageTrace->negativeErrorColumn = nullptr;
                        averageTrace->showErrorBars = true;
                        averageTrace->showPositiveErrorBar = true;
                        averageTrace->showNegativeErrorBar = true;
                    }
                    if (prefs.calculateEnsembleSEM)
                        appendTrace(out, resultX, column, g + 200);
                }
                if (prefs.calculateEnsembleVar) {
                    for (long long j = 0; j < n; ++j) {
                        const int c = (*count)[size_t(j)];
                        (*result)[size_t(j)] = c >= 2 ? (*ss)[size_t(j)] / (c - 1) : 0.0;
                    }
                    Column* column = addColumn("Variance", doubledPower(units), *result);
                    if (!column) {
                        failed = true;
                        break;
                    }
                    appendTrace(out, resultX, column, g + 300);
                }
            }

            // Measures the scatter left once each episode's overall size is taken out. It
            // overwrites work1 and work2, so it must come after the steps that read them as S.D.
            // and S.E.M.
            if (prefs.calculateResidualVar && e > 1) {
                std::fill(work1->begin(), work1->end(), 0.0);
                std::fill(work2->begin(), work2->end(), 0.0);
                std::vector<double> numerator(size_t(e), 0.0);
                std::vector<double> denominator(size_t(e), 0.0);
                // These sums give the least-squares scale of the mean to each episode. Mean 1, 2
                // and episode 2, 4 give 10 / 5 = 2 and residuals of 0: an episode that differs
                // only in size adds nothing.
                forEachPoint([&](int i, long long, long long j, double y) {
                    numerator[size_t(i)] += y * (*mean)[size_t(j)];
                    denominator[size_t(i)] += (*mean)[size_t(j)] * (*mean)[size_t(j)];
                });
                forEachPoint([&](int i, long long, long long j, double y) {
                    // A zero mean gives no scale to fit: the scale is 0.
                    const double d = denominator[size_t(i)];
                    const double a = d != 0.0 ? numerator[size_t(i)] / d : 0.0;
                    const double r = y - a * (*mean)[size_t(j)];
                    (*work1)[size_t(j)] += r;
                    (*work2)[size_t(j)] += r * r;
                });
                for (long long j = 0; j < n; ++j) {
                    const int c = (*count)[size_t(j)];
                    const double rsum = (*work1)[size_t(j)];
                    (*result)[size_t(j)] = c >= 2 ? ((*work2)[size_t(j)] - rsum * rsum / c) / (c - 1) : 0.0;
                }
                Column* column = addColumn("Residual Variance", doubledPower(units), *result);
                if (!column) {
                    failed = true;
                    break;
                }
                appendTrace(out, resultX, column, g + 400);
            }

            // Compares each inner episode with its two neighbours, so the order of the episodes
            // matters. Aligned data is required because the same k indexes all three episodes and
            // the result, without offsets.
            if (prefs.calculateTrialToTrialVar && e > 3 && !misaligned) {
                std::fill(work1->begin(), work1->end(), 0.0);
                std::fill(work2->begin(), work2->end(), 0.0);
                for (int i = 1; i + 1 < e; ++i) {
                    const std::vector<double>& previous = data[size_t(i - 1)];
                    const std::vector<double>& middle = data[size_t(i)];
                    const std::vector<double>& next = data[size_t(i + 1)];
                    const size_t points = std::min({previous.size(), middle.size(), next.size(), size_t(n)});
                    for (size_t k = 0; k < points; ++k) {
                        // A steady drift cancels out: for 1, 2, 3 the middle value less the mean
                        // of its neighbours is 0.
                        const double d = middle[k] - 0.5 * (previous[k] + next[k]);
                        (*work1)[k] += d;
                        (*work2)[k] += d * d;
                    }
                }
                for (long long j = 0; j < n; ++j) {
                    // The first and last episodes lack a neighbour, so 5 episodes give 3
                    // differences. A point that no episode reaches comes out as -2 and gets 0.
                    const int c = (*count)[size_t(j)] - 2;
                    const double dsum = (*work1)[size_t(j)];
                    (*result)[size_t(j)] = c >= 1 ? ((*work2)[size_t(j)] - dsum * dsum / c) / c : 0.0;
                }
                Column* column = addColumn("Trial-to-Trial Variance", doubledPower(units), *result);
                if (!column) {
                    failed = true;
                    break;
                }
                appendTrace(out, resultX, column, g + 500);
            }
        }
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed) {
        memoryError();
        return;
    }
    if (firstE < 0)
        return;

    QString episodes;
    convertEpisodeListToString(&episodesSelected, episodes);
    QString text = translated("Calculate ensemble average of episodes") + QStringLiteral(" : ") + episodes +
                   QLatin1Char('\n') + translated("Number of unmasked episodes included in the average") +
                   QStringLiteral(" : ") + QString::number(firstE);
    QString name = caption;
    emit writeFileName(name, text);
    emit finishedAnalysis();
    out.notes = text + QStringLiteral("\n\n") + document->notes;
    out.comment = document->comment;
    // The groups are built from the trace numbers given above, so all traces have to be in place
    // first.
    out.createGroupsFromTraceGroupNumbers();

    // Copied into locals so that the lambda holds plain values and does not refer back to this
    // view.
    const bool crossAtZero = axesCrossAtZero;
    const bool logX = xLogAxis;
    const bool logY = yLogAxis;
    openResult(*this, created.release(), "Average", [=](GraphView& result) {
        result.axesCrossAtZero = crossAtZero;
        result.xLogAxis = logX;
        result.yLogAxis = logY;
    });
}
