#pragma once

// The in-memory graph: data columns, the traces that pair an X with a Y column, and the
// groups that stack traces over one Y axis, with comment, notes, file identity and the
// change count. The document owns all of them.

#include "framework/FourCharCode.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QObject>
#include <QString>

class Column;
class Group;
class LegacyResourceFork;
class QDataStream;
class QFile;
class QFileDevice;
class Trace;
class ViewStateBlock;
class XColumn;

class GraphDocument : public QObject {
    Q_OBJECT
public:
    // Shows an alert: caption and message. The application connects its warning box.
    using WarningHandler = void (*)(const QString& caption, const QString& text);
    // Null restores the default, which writes the alert to the warning channel.
    static void setWarningHandler(WarningHandler handler);
    // Passes an alert to the installed handler.
    static void showWarning(const QString& caption, const QString& text);

    static constexpr int kLegacyViewStateSize = 1256;
    static constexpr int kCurrentFileVersion = 6;

    explicit GraphDocument(quint32 typeCode, QObject* parent = nullptr);
    ~GraphDocument() override;

    // Reads the file by the type code; 0 on success, else the alert code already shown.
    virtual int readData(QFile& file);
    // Writes the native graph file; 0, or a QFileDevice::FileError when the write failed.
    virtual int writeData(QFileDevice& file);
    // Shows the message of a read result code.
    virtual void AlertDialog(short code);
    // Event markers found by an importer: sample positions and one note each. Empty here.
    virtual QList<qint32> importedEventPositions() const { return {}; }
    virtual QList<QString> importedEventNotes() const { return {}; }

    void appendColumn(Column* column);
    void appendXColumn(XColumn* column);
    void indexColumns();
    // The column at index as an X column, converted in place when needed (every trace link
    // to the old object moves to the new one); null when there is no column there.
    XColumn* xColumnFromColumnListIndex(int index);

    void addTraceToGroup(Trace* trace);
    void createGroupsFromTraceGroupNumbers();
    // Shown traces get groups 1, 2, 3 ...; hidden traces follow, each hidden group kept
    // together with its episodes under the next numbers.
    void separateTracesIntoGroups();
    // Every trace shown and in group 1.
    void createDefaultGroups();
    // One trace per non-X column against the first X column.
    void createDefaultTraces();
    Trace* getTraceFromGroupAndEpisode(int group, int episode) const;

    void incrementChangeCount();
    void setChangeCount(int count);
    int changeCount() const { return m_changeCount; }

    bool isVespolarType() const;
    static bool isVespolarType(quint32 code);

    // Records the file as the document's file reference.
    void getTheFSRef(const QFileDevice& file);
    // Hiding an extension is a Finder service; there is nothing to do here.
    void hideFileNameExtension();

    // Recomputes the X summary over xColumns.
    void updateXSummary();

    // Native and legacy graph files (GraphFileNative.cpp, LegacyGraphFile.cpp).
    // Saves through a temporary file: the records, then the view-state block when one is
    // set. 0, or a QFileDevice::FileError; on failure the previous file stays untouched.
    int save(const QString& path);
    // Replaces only the view-state block of the native file at path (same error codes).
    int rewriteViewState(const QString& path);
    int readVespolar(QFile& file);
    int readVespolarX(QFile& file);
    int readVespolar_4(QFile& file);
    int writeVespolarX(QFileDevice& file);
    void writeVespolarTraces(QDataStream& stream);
    void writeVespolarGroups(QDataStream& stream);
    // Trace and group states, with the fallbacks for states that do not fit the columns;
    // true when the records were read to their end (the view-state block follows).
    bool readVespolarTraces(QDataStream& stream, const QSet<int>& rescaledColumns);
    // True when the stored group states matched the document's groups.
    bool readVespolarGroups(QDataStream& stream);
    // The legacy 'VSRT' 0 view state into legacyViewState; layout 1 old PowerPC,
    // 3 version 3.5, 4 version 4, -1 none.
    void ReadViewStateFromResource(const LegacyResourceFork& fork, int& layout);

    int longestColumnLength = 0;          // largest point count of any column read
    QList<Column*> columns;               // every column, X columns included; owned
    QList<XColumn*> xColumns;             // the X columns, in the order they became X; not owned
    QList<Trace*> traces;                 // in trace-number order; owned
    QMap<int, Group*> groups;             // by group number, ascending; owned
    QString comment;                      // one-line comment
    QString notes;                        // free text (protocol, user notes)
    int fileVersion = kCurrentFileVersion; // version of the file read
    quint32 typeCode = 0;                 // file kind ('vplx', 'vpld', 'VpLr', 'VpLD', ...)
    quint32 creatorCode = fourCharCode("VpLX");
    bool convertedCopy = false;           // a document of another kind turned native
    bool statesRead = false;              // trace and group states came from the file
    quint32 endOfDocumentRecords = 0;     // file offset where the view-state block begins; 0 unknown
    bool stimulusProtocolAvailable = false; // the digitized flag: notes hold one protocol
    // X summary, filled by updateXSummary().
    bool xColumnsRegular = true;          // every X column regular
    bool xColumnsMonotonic = true;        // every X column monotonic
    bool xIntervalsEqual = true;          // every spacing within 0.5 % of the first
    double sampleInterval = 1.0;          // spacing of the first X column
    QString filePath;                     // absolute path of the file last read or written
    unsigned char legacyViewState[kLegacyViewStateSize] = {}; // of a legacy file
    ViewStateBlock* viewState = nullptr;  // the graph view's block after the records; not owned
    bool busy = false;                    // a file is being read or written (events may run)

signals:
    void fileMenuChanged();

private:
    void deleteGroups();

    int m_changeCount = 0; // unsaved edits
};
