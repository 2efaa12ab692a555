#pragma once

// The document layer that reads and writes the data files of other programs. The document's
// kind chooses the reader and the writer; each format's read error is shown once. Holds the
// working storage that the format readers fill.

#include "data/GraphDocument.h"
#include "data/SIUnits.h"
#include "graph-import/ChartReader.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>

#include <limits>

struct ABFFileHeader;
struct ABFFileHeader1;
class XColumn;
struct TextImportOptions;

class GraphDocumentImport : public GraphDocument {
    Q_OBJECT
public:
    // Read results with a message of this layer.
    static constexpr int kSetup2ReadError = 4;
    static constexpr int kIgorPackedReadError = 5;
    static constexpr int kABFReadError = 7;
    static constexpr int kTecellaReadError = 8;
    // The storage of an ABF data column could not be had.
    static constexpr int kABFNoStorage = 2009;
    // Write result of a kind without a writer: nothing written, reported as a failure.
    static constexpr int kNoWriterForKind = 9;

    explicit GraphDocumentImport(quint32 kind, QObject* parent = nullptr);

    // The reader of the document's kind; a non-zero result has been shown once.
    int readData(QFile& file) override;
    // The writer of the document's kind: 0 written, -1 nothing written on purpose, or a
    // positive code when the write failed.
    int writeData(QFileDevice& file) override;
    // A kind whose writer writes a file; false for kinds without one and for 'TLC ', whose
    // writer writes nothing.
    static bool canWrite(quint32 kind);
    void AlertDialog(short code) override;
    QList<qint32> importedEventPositions() const override { return tagPositions; }
    QList<QString> importedEventNotes() const override { return tagComments; }

    // Tab text and ATF (TabText.cpp). The readers give 0, or -1 when nothing was read and
    // the reason has been shown (or the user cancelled).
    int readVespolarTabText(QFile& file);
    int readTabText(QFile& file);
    int readOtherTabText(QFile& file);
    int writeVespolarTabText(QFileDevice& file);
    // Fills the document from delimited text: the parser's result (0, or -1 with the
    // document unchanged), then the X column.
    int extractDataFromText(const QByteArray& text, const TextImportOptions& options, int scanLines,
                            int runLength);

    // Notes the reader gives about data the file announces but does not hold; each line names the file.
    void addImportWarning(const QString& what);

    // A read's message preceded by a line naming the file and, for a failed read, the cause
    // when known.
    QString namingTheFile(const QString& message, bool failed) const;

    QStringList importWarnings;           // of the last read: what the file lacks, one line each
    QString readFailureCause;             // why the last read failed, when the reader could tell
    // Bytes one ABF data column may take; tests lower it to stand for exhausted memory.
    static inline qint64 abfColumnStorageLimit = std::numeric_limits<qint64>::max();
    // How ABF samples are read: in blocks by positioned reads, over at most this many threads
    // (0: one per core), or else by buffered reads. Tests and benchmarks compare the ways.
    static inline bool abfParallelRead = true;
    static inline int abfReadThreads = 0;
    QList<qint32> tagPositions;           // sample position of each event tag of an ABF file
    QList<QString> tagComments;           // one comment per tag, parallel to tagPositions
    bool igorSwapBytes = false;           // the Igor file is little-endian
    ChartData chartData;                  // the Chart reader's working storage

    // The native and legacy graph files of the base, as entries of the kind tables.
    int readNativeGraph(QFile& file);
    int writeNativeGraph(QFileDevice& file);
    // MacLab Chart recordings: 0, or -1 for an unreadable file (nothing shown).
    int readChartFile(QFile& file);
    // Tecella TLC recordings: read through the TLC reader; never written.
    int readTecellaFile(QFile& file);
    int writeTecellaFile(QFileDevice& file);

    // Igor binary waves and packed experiments (IgorFiles.cpp). A wave that yields no
    // values gives 10; an experiment without a wave column gives 5.
    int readIgorBinaryWave(QFile& file);
    int readIgorExperiment(QFile& file);
    int writeIgorExperiment(QFileDevice& file);
    // One binary wave file per column in folder (the current folder when empty), never
    // leaving it. Gives the number of files written; failed receives the names not written.
    int writeIgorBinaryWaveSeries(const QString& folder = QString(), QStringList* failed = nullptr);
    // KaleidaGraph tables (KaleidaGraph.cpp): 0, 3 for a header that fails its test (shown
    // as nothing), or 11 for a file that ends before what its tables announce.
    int readKaleidaGraph(QFile& file);
    int writeKaleidaGraph(QFileDevice& file);
    // Setup2 recordings (Setup2.cpp): 0, or 4.
    int readSetup2(QFile& file);

    // ABF recordings (ABFImport.cpp): ABF 2 first, then ABF 1.x and the older pCLAMP files.
    // 0, kABFReadError, or kABFNoStorage; a failed read leaves no column.
    int readABF(QFile& file);
    // -1 when the file is not ABF 2 (nothing changed), else the result of readABF.
    int readABF2(QFile& file);
    // The time columns, in seconds, of points values; null without memory.
    static XColumn* createABFXColumn(const ABFFileHeader1& header, int points);
    static XColumn* createABF2XColumn(const ABFFileHeader& header, int points);
    // ABF 1.84 export (ABFExport.cpp): 0, -1 when nothing was written on purpose, or a
    // positive code when a write failed.
    int writeABF(QFileDevice& file);
    // The output waveforms that an ABF 1.x recording played, rebuilt from its header
    // (ABFStimulusProtocol.cpp): analog outputs in groups 0 and 1, digital bits in groups 100
    // to 103. True when every waveform was generated.
    bool readABFStimulusProtocol(QFile& file);
    // Opens the stimulus of the file at path in a new graph window "<name> Protocol" through
    // the installed window services; on failure nothing is opened and nothing is shown.
    static void extractABFStimulusProtocol(const QString& path);
};
