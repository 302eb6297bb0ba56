#pragma once

#include "ResultSet.h"
#include "RetainedColumn.h"
#include "SpillFile.h"
#include "TextBuffer.h"

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class JetRow;
class JetTable;
class JetTablePart;

/// Rows of one stored table, read from the file on demand: the table's row numbers in result
/// order (or all rows in storage order) and, per field, the table column it shows. No value is
/// copied when the result is made.
class ResultRows : public ResultSet
{
public:
    /// `owner` keeps the file of `table` open for as long as the result lives. Without `rows`
    /// the result is every row of the table in storage order.
    ResultRows(std::shared_ptr<const void> owner, JetTable* table, std::vector<int> columns,
               std::vector<FieldDef> fields, std::optional<std::vector<quint32>> rows,
               std::vector<RetainedColumn> retained = {});
    ~ResultRows() override;
    ResultRows(const ResultRows&) = delete;
    ResultRows& operator=(const ResultRows&) = delete;

    int rowCount() const override { return m_rowCount; }
    Value value(int row, int field) override;
    void readTexts(int first, int end, std::span<const int> fields, TextForm form,
                   const ValueFormatter& formatter, std::size_t shortest,
                   const RecordTextVisitor& visit) override;
    /// The next batch of texts read out of order (see TextBatch) is read whole on a thread of its
    /// own while the one before is handed out, instead of in slices in between; where more rows
    /// are left than a batch holds, all of them are read at once into a spill (see Spill).
    void readAheadAside() override { m_aside = true; }
    bool textsReady(int first, int end, std::span<const int> fields, TextForm form,
                    const ValueFormatter& formatter) override;

    /// The memory a batch of texts read out of order may take (0: the usual budget); a small
    /// budget makes a small table's texts come in many batches, as a large table's do.
    static void setBatchBudget(std::size_t bytes);

    /// The table row shown as result row `row`.
    std::size_t tableRow(int row) const { return m_rows ? (*m_rows)[std::size_t(row)] : std::size_t(row); }

private:
    /// Per field asked for: where its text comes from. Stored text is its own text in both forms.
    enum class Source : quint8 { Kept, Text, Formatted };
    std::vector<Source> sourcesOf(std::span<const int> fields) const;
    /// A record's texts as they are put together: each either a string kept elsewhere, seen where
    /// it is, or a range of one buffer of characters reused from record to record. The views are
    /// made once every text is in, as the buffer may move while it grows.
    class RecordPieces
    {
    public:
        explicit RecordPieces(std::size_t fields) : m_views(fields), m_from(fields, -1), m_to(fields, 0) {}
        TextBuffer& chars() { return m_chars; }
        void clear() { m_chars.clear(); }
        /// Field k's text is `text`, which stays as it is while the views are used.
        void setDirect(std::size_t k, QStringView text)
        {
            m_views[k] = text;
            m_from[k] = -1;
        }
        /// Field k's text is what was appended to chars() from `from` on.
        void setWritten(std::size_t k, qsizetype from)
        {
            m_from[k] = from;
            m_to[k] = m_chars.size();
        }
        /// Field k's text is chars() from `from` up to `to`.
        void setRange(std::size_t k, qsizetype from, qsizetype to)
        {
            m_from[k] = from;
            m_to[k] = to;
        }
        QStringView written(std::size_t k) const { return m_chars.view(m_from[k], m_to[k]); }
        std::span<const QStringView> views()
        {
            for (std::size_t k = 0; k < m_views.size(); ++k) {
                if (m_from[k] >= 0)
                    m_views[k] = m_chars.view(m_from[k], m_to[k]);
            }
            return m_views;
        }

    private:
        TextBuffer m_chars;
        std::vector<QStringView> m_views;
        std::vector<qsizetype> m_from; ///< -1: m_views holds the text itself
        std::vector<qsizetype> m_to;
    };
    /// The text of field f from a row read from the file, as piece k.
    void rowPiece(RecordPieces& pieces, std::size_t k, const JetRow& row, std::size_t f, Source source,
                  TextForm form, const ValueFormatter& formatter) const;
    /// The text of kept field f in a result row, as piece k.
    void keptPiece(RecordPieces& pieces, std::size_t k, int row, std::size_t f, TextForm form,
                   const ValueFormatter& formatter) const;

    /// Bytes written straight into memory with room for them: a batch's texts go in a few at a
    /// time, millions of them.
    class Bytes
    {
    public:
        std::size_t size() const { return m_size; }
        std::size_t capacity() const { return m_capacity; }
        const char* data() const { return m_data.get(); }
        char operator[](std::size_t at) const { return m_data[at]; }
        /// Room for at least `length` more bytes, at the end.
        char* room(std::size_t length)
        {
            if (m_capacity - m_size < length)
                grow(length);
            return m_data.get() + m_size;
        }
        /// Takes the bytes written at room() up to `end`.
        void commit(const char* end) { m_size = std::size_t(end - m_data.get()); }
        /// Makes the memory fit at least `capacity` bytes, dropping what is held.
        void reset(std::size_t capacity);

    private:
        void grow(std::size_t length);

        std::unique_ptr<char[]> m_data;
        std::size_t m_size = 0;
        std::size_t m_capacity = 0;
    };

    /// Texts of rows read out of storage order: a batch of the rows in result order, read from the
    /// file in storage order (each page once), its texts kept compactly until they are handed out
    /// in result order. While a batch is handed out, the next one is read in slices, so that it is
    /// ready when the reading reaches it and no request waits for a whole batch; the first batch is
    /// small, the next ones as large as a memory budget allows.
    struct TextBatch
    {
        int first = 0;
        int end = 0; ///< first == end: no batch
        std::vector<int> fields;
        TextForm form = TextForm::Value;
        const ValueFormatter* formatter = nullptr;
        std::vector<std::size_t> stored; ///< positions in fields of the texts read from the file
        /// Per row its stored texts one after another, each its length in characters times two
        /// (plus one when it is UTF-16, else it is Latin-1) as a varint, then its characters; in
        /// bytes, or where the batch was read in parts at once, in a segment per part.
        Bytes bytes;
        std::vector<Bytes> more; ///< the segments after bytes
        /// Per row where its texts start: the segment (0: bytes) above the offset in it.
        std::vector<quint32> rowAt;
        static constexpr int SegmentShift = 29;
        static constexpr quint32 OffsetMask = (quint32(1) << SegmentShift) - 1;
        static constexpr std::size_t MostSegments = 8;
        /// The batch's places in the storage order of their rows, from its first fill while rows
        /// are left to read (let go once the batch is complete), and how many of them are read.
        std::vector<quint32> byPage;
        std::size_t read = 0;

        bool holds(int row, std::span<const int> asked, TextForm askedForm, const ValueFormatter* by) const;
        /// Whether the batch holds these fields in this form (its rows aside).
        bool asks(std::span<const int> asked, TextForm askedForm, const ValueFormatter* by) const;
        bool complete() const { return first < end && read == std::size_t(rows()); }
        int rows() const { return end - first; }
        std::size_t memory() const;
        const Bytes& segment(quint32 at) const
        {
            return at >> SegmentShift ? more[(at >> SegmentShift) - 1] : bytes;
        }
        const char* address(quint32 at) const { return segment(at).data() + (at & OffsetMask); }
        /// Appends a row's next text to a segment.
        static void append(Bytes& to, QStringView text);
        /// Appends the text at `at` (rowAt's form) to out; returns where the next one starts.
        quint32 put(quint32 at, TextBuffer& out) const;
    };
    /// The texts of every row from one batch's end to the end of the result, read from the file
    /// once, in storage order, and written to a temporary file in buckets of rows in result order,
    /// each half as large as a batch: the batches after it come from there, and no page of the
    /// table is read again for them. Batches read from the file would read most pages once per
    /// batch.
    struct Spill
    {
        TextBatch shape; ///< the fields and form, and the rows (first, end); no texts
        int bucketRows = 0;
        std::unique_ptr<SpillFile> file;
        /// Per bucket, where its records lie in the file. A record is the row's place from
        /// shape.first (four bytes), then its texts as a batch has them.
        struct Chunk
        {
            std::uint64_t at = 0;
            std::size_t size = 0;
        };
        std::vector<std::vector<Chunk>> chunks;
        /// Written whole. Until it is, the spill is written on m_filling; when that stops early
        /// (stopped, as opposed to failed), a spill may be tried again.
        bool complete = false;
        bool stopped = false;

        int buckets() const { return (shape.rows() + bucketRows - 1) / bucketRows; }
        int bucketOf(int row) const { return (row - shape.first) / bucketRows; }
        int bucketFirst(int bucket) const { return shape.first + bucket * bucketRows; }
        int bucketEnd(int bucket) const { return std::min(shape.end, bucketFirst(bucket) + bucketRows); }
    };
    /// Makes m_spill the rows from first to the end, in buckets of bucketRows, and m_next its first
    /// bucket, to be read on m_filling; false where no temporary file can be had.
    bool startSpill(int first, int bucketRows, std::span<const int> fields,
                    const std::vector<Source>& sources, TextForm form, const ValueFormatter& formatter);
    /// Writes m_spill: each part its share of the table's rows, in storage order. Its first
    /// bucket is also kept in `first` (made for its rows), a segment per part, as the batch to be
    /// handed out next. False, with nothing of it kept, when it is stopped; throws when it fails.
    bool writeSpill(TextBatch& first, const std::vector<Source>& sources, const ValueFormatter& formatter,
                    const std::atomic<bool>* stop);
    /// Reads a bucket of the written m_spill into batch, made (startBatch()) for its rows. Throws
    /// when the file cannot be read or does not hold the bucket's rows.
    void fillBucket(TextBatch& batch, int bucket) const;
    /// Makes m_batch the bucket of the written m_spill that holds the row, where it has the row;
    /// false where not, or where the bucket cannot be read (the spill then dropped).
    bool batchFromSpill(int row, std::span<const int> fields, const std::vector<Source>& sources,
                        TextForm form, const ValueFormatter& formatter);
    /// Makes batch a bucket of m_spill, nothing read yet (startBatch()).
    void startBucket(TextBatch& batch, int bucket, std::span<const int> fields,
                     const std::vector<Source>& sources, TextForm form,
                     const ValueFormatter& formatter) const;
    /// Whether a batch is a bucket of m_spill.
    bool inSpill(const TextBatch& batch) const;

    /// Gives batch the fields and form asked for (its rows aside).
    void shapeBatch(TextBatch& batch, std::span<const int> fields, const std::vector<Source>& sources,
                    TextForm form, const ValueFormatter& formatter) const;
    /// Makes batch the rows from first up to end, nothing read yet.
    void startBatch(TextBatch& batch, int first, int end, std::span<const int> fields,
                    const std::vector<Source>& sources, TextForm form, const ValueFormatter& formatter,
                    std::size_t expectedBytes) const;
    /// The table rows of the batch's places from `from` up to `to` (in byPage's order).
    std::vector<quint32> tableRowsOf(const TextBatch& batch, std::size_t from, std::size_t to) const;
    /// Throws the error of a batch whose texts do not fit a segment.
    [[noreturn]] void tooMuchText() const;
    /// Appends the batch's stored texts of a row to a segment; returns where they start in it.
    quint32 appendRowTexts(const TextBatch& batch, Bytes& to, RecordPieces& pieces, const JetRow& row,
                           const std::vector<Source>& sources, const ValueFormatter& formatter) const;
    /// Puts the batch's places in the storage order of their rows (byPage).
    void placeByPage(TextBatch& batch) const;
    /// Reads up to rows more rows of the batch from the file, fewer once *stop is set; places
    /// the batch's rows first.
    void fillBatch(TextBatch& batch, std::size_t rows, const std::vector<Source>& sources,
                   const ValueFormatter& formatter, const std::atomic<bool>* stop = nullptr);
    /// Reads all of the batch with m_parts at once, each part its share of the batch's pages into a
    /// segment of its own; false, the batch as if nothing were read, when it is stopped or fails.
    bool fillBatchInParts(TextBatch& batch, const std::vector<Source>& sources,
                          const ValueFormatter& formatter, const std::atomic<bool>* stop);
    /// Reads the rest of m_next on m_filling.
    void fillNextAside(const std::vector<Source>& sources, const ValueFormatter& formatter);
    /// Waits for m_filling, having it stop at the next row when `stop`: before anything else
    /// reads the table or looks at m_next.
    void finishFilling(bool stop);
    /// Starts the reading aside that is due (m_asideDue), if any.
    void startDueReading();
    /// Starts m_next after m_batch, as large as the budget allows.
    void startNextBatch(std::span<const int> fields, const std::vector<Source>& sources, TextForm form,
                        const ValueFormatter& formatter);
    void readTextsOutOfOrder(int first, int end, std::span<const int> fields,
                             const std::vector<Source>& sources, TextForm form,
                             const ValueFormatter& formatter, const RecordTextVisitor& visit);

    std::shared_ptr<const void> m_owner;
    JetTable* m_table;
    std::vector<int> m_columns;
    std::optional<std::vector<quint32>> m_rows;
    std::vector<RetainedColumn> m_retained;
    std::vector<const RetainedColumn*> m_retainedByField; ///< per field, null when read from the file
    int m_rowCount = 0;
    bool m_outOfOrder = false;
    /// The values of the last row asked for, decoded as they are asked for: views paint one row
    /// field by field, and data-bound edits read the current record again on every change.
    /// A field's cached value belongs to the row when its stamp is the row's generation, so moving
    /// to another row drops the cache without touching it.
    int m_cachedRow = -1;
    quint32 m_generation = 0;
    std::vector<Value> m_cache;
    std::vector<quint32> m_cacheStamp;
    TextBatch m_batch; ///< the batch being handed out
    TextBatch m_next;  ///< the one after it, being read
    TextBatch m_start; ///< read aside, the first batch once others are handed out
    bool m_aside = false;
    /// The next batch is to be read aside, from the next reading of texts (or question whether
    /// they are ready) on.
    bool m_asideDue = false;
    /// Reading m_next (the rows from m_fillingFirst up to m_fillingEnd), with a formatter of its
    /// own; m_fillingDone once it is through, m_stopFilling to have it stop early.
    std::thread m_filling;
    std::unique_ptr<ValueFormatter> m_fillingFormatter;
    int m_fillingFirst = 0;
    int m_fillingEnd = 0;
    std::atomic<bool> m_stopFilling = false;
    std::atomic<bool> m_fillingDone = false;
    /// Readings of the table that go on at once (JetTable::readInParts()), for batches read aside.
    std::vector<std::unique_ptr<JetTablePart>> m_parts;
    bool m_partsAsked = false;
    std::unique_ptr<Spill> m_spill;
    /// A spill failed, or no temporary file could be had: the batches are read from the file.
    bool m_spillTried = false;
};
