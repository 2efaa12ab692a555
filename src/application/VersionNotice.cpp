/*
 * Decides whether a newer version is announced and stores the user's refusal of it. readRecord
 * hands the bytes of a local file to parseRecord, which gives an empty record for unusable input.
 * offer asks isDue, which weighs the record's version against the running one and then against a
 * stored skip, and only then shows the box. A skip is kept under two keys, as text and as a
 * number, and the text decides when it is present.
 */
#include "application/VersionNotice.h"

#include "calculator/VesCalcMenus.h"
#include "framework/MessageBox.h"
#include "framework/Settings.h"
#include "framework/TextFile.h"
#include "framework/WindowManagerApplication.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace {

const QString kSkipNumberKey = QStringLiteral("/skipVersionNumber");
const QString kSkipTextKey = QStringLiteral("/skipVersionString");

QString tr(const char* text)
{
    return QCoreApplication::translate("VersionNotice", text);
}

// A part's digits without leading zeros; "0" for a part that is no whole number.
QString wholeNumber(const QString& part)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(part).hasMatch())
        return QStringLiteral("0");
    qsizetype first = 0;
    // Stops before the last character, so "007" gives "7" and "000" gives "0", not an empty
    // string.
    while (first < part.size() - 1 && part.at(first) == QLatin1Char('0'))
        ++first;
    return part.mid(first);
}

} // namespace

namespace VersionNotice {

double versionStringToNumber(QString& text)
{
    // "2.3.4" gives 2 + 0.3 + 0.04 = 2.34. A part that is no int, or too large for one, adds 0 but
    // still uses up its decimal place. The text is only read, although the parameter is not const.
    double value = 0.0;
    double weight = 1.0;
    for (const QString& part : text.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int number = part.toInt(&ok, 10);
        value += (ok ? number : 0) * weight;
        weight /= 10.0;
    }
    return value;
}

int compareVersions(const QString& a, const QString& b)
{
    const QStringList left = a.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QStringList right = b.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // Runs to the longer of the two lists, with "0" standing in for a missing part, so "1.2"
    // equals "1.2.0". Parts stay digit strings, so one too long for an int is still ordered
    // rightly.
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const QString x = wholeNumber(left.value(i, QStringLiteral("0")));
        const QString y = wholeNumber(right.value(i, QStringLiteral("0")));
        // Without leading zeros the longer number is the larger.
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        // Both parts have the same length here, so comparing characters orders them as numbers.
        if (const int order = x.compare(y); order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

bool isVersionText(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return form.match(text).hasMatch();
}

LatestVersionRecord parseRecord(QByteArrayView bytes)
{
    if (bytes.size() > kMaxRecordBytes)
        return {};
    const QString text = TextFile::decode(bytes);
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    LatestVersionRecord record;
    // Without a line end, end is -1 and left gives the whole text, so a file holding just a
    // version is accepted, with an empty note.
    record.version = text.left(end).trimmed();
    if (!isVersionText(record.version))
        return {};
    if (end >= 0) {
        record.note = text.mid(end + 1);
        // The file's last line end is no part of the note.
        while (record.note.endsWith(QLatin1Char('\n')))
            record.note.chop(1);
    }
    return record;
}

QString recordPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/latest-version.txt");
}

LatestVersionRecord readRecord(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRecordBytes)
        return {};
    // Reading one byte past the limit lets parseRecord refuse a file that grew after the size
    // test, where a read of exactly the limit would pass a cut-off note.
    const QByteArray bytes = file.read(kMaxRecordBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {};
    return parseRecord(bytes);
}

bool isDue(const QString& running, const QString& latest, const Settings& store)
{
    // An empty record ends here, since isVersionText needs at least one digit.
    if (!isVersionText(latest) || compareVersions(latest, running) <= 0)
        return false;
    // A skip silences the skipped version and older ones: after skipping "2.4.1", "2.4.1" stays
    // quiet and "2.5" is due.
    const QString skippedText = store.readString(kSkipTextKey, QString());
    if (!skippedText.isEmpty())
        return compareVersions(latest, skippedText) > 0;
    // Only a number stored by an older skip: compared in its own form. Nothing stored skips
    // nothing (the running version was compared above).
    if (!store.settingsExist(kSkipNumberKey))
        return true;
    // The conversion takes a non-const reference, hence the copy. With 2.3 stored, "2.3.1" becomes
    // 2.31 and is due.
    QString latestText = latest;
    return versionStringToNumber(latestText) > store.readDouble(kSkipNumberKey, 0.0);
}

QString noticeText(const QString& note, const QString& running, const QString& latest)
{
    QString text = note;
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return text + tr("\n\nCurrent version: ") + running + tr("\nLatest version: ") + latest;
}

void offer(const QString& running, const LatestVersionRecord& record, Settings& store)
{
    if (!isDue(running, record.version, store))
        return;
    WindowManagerApplication* app = wmApp();
    if (app)
        app->dialogShowing = true;
    const int choice = showMessageBox(QMessageBox::Information, nullptr, tr("A Newer Version of Vespolar is Available"),
                                      noticeText(record.note, running, record.version), tr("&Skip This Version"),
                                      tr("&Download Later"), tr("&Download Now"), 2, 1);
    if (app)
        app->dialogShowing = false;
    // Answers are button positions: 0 skips, 1 is later, 2 downloads. Later stores nothing, so the
    // notice is due again at the next check.
    if (choice == 2) {
        CalcLinks::open(QString::fromLatin1(CalcLinks::kDownloadUrl));
    } else if (choice == 0) {
        QString latest = record.version;
        // Both forms are written, "2.4.1" as 2.41 and as text. isDue prefers the text, because the
        // number cannot tell "1.10" from "2.0".
        store.write(kSkipNumberKey, versionStringToNumber(latest));
        store.write(kSkipTextKey, latest);
        store.sync();
    }
}

} // namespace VersionNotice
