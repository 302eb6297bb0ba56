#include "ResultRows.h"

#include "DataError.h"
#include "HelperThread.h"
#include "JetFile.h"
#include "Slices.h"
#include "TextBuffer.h"
#include "ValueFormatter.h"

#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <system_error>

ResultRows::ResultRows(std::shared_ptr<const void> owner, JetTable* table, std::vector<int> columns,
                       std::vector<FieldDef> fields, std::optional<std::vector<quint32>> rows,
                       std::vector<RetainedColumn> retained)
    : ResultSet(std::move(fields)), m_owner(std::move(owner)), m_table(table), m_columns(std::move(columns)),
      m_rows(std::move(rows)), m_retained(std::move(retained)), m_retainedByField(m_columns.size(), nullptr),
      m_cache(m_columns.size()), m_cacheStamp(m_columns.size(), 0)
{
    const std::size_t count = m_rows ? m_rows->size() : m_table->rowCount();
    if (count > std::size_t(std::numeric_limits<int>::max()))
        throw DataError(QStringLiteral("Tabuľka „%1“ má priveľa riadkov.").arg(m_table->name()));
    m_rowCount = int(count);
    for (std::size_t f = 0; f < m_columns.size(); ++f) {
        for (const RetainedColumn& column : m_retained) {
            if (column.tableColumn() == m_columns[f])
                m_retainedByField[f] = &column;
        }
    }
    // Rows in an order of their own come back to the same pages of the table again and again.
    m_outOfOrder = m_rows && !std::is_sorted(m_rows->begin(), m_rows->end());
    if (m_outOfOrder)
        m_table->beginOutOfOrderReads();
}

ResultRows::~ResultRows()
{
    finishFilling(true);
    if (m_outOfOrder)
        m_table->endOutOfOrderReads();
}

Value ResultRows::value(int row, int field)
{
    if (const RetainedColumn* kept = m_retainedByField[std::size_t(field)])
        return kept->value(std::size_t(row));
    if (row != m_cachedRow) {
        if (++m_generation == 0) {
            std::fill(m_cacheStamp.begin(), m_cacheStamp.end(), 0);
            m_generation = 1;
        }
        m_cachedRow = row;
    }
    const std::size_t f = std::size_t(field);
    if (m_cacheStamp[f] != m_generation) {
        finishFilling(true);
        m_cache[f] = m_table->value(tableRow(row), m_columns[f]);
        m_cacheStamp[f] = m_generation;
    }
    return m_cache[f];
}

namespace {

/// The first batch of rows read out of order: a report's first pages, read at once.
constexpr int FirstBatchRows = 256;
/// The batches after it, read in slices while the one before is handed out, are as large as
/// about this much memory for their texts allows, up to this many rows: the fewer batches, the
/// fewer times a page is read.
constexpr int LargestBatchRows = 1 << 18;
constexpr std::size_t BatchBytes = std::size_t(8) << 20;
std::size_t batchBytes = BatchBytes;
/// How many times the rows of the batch before a batch may have, while the rest is more than one
/// batch holds.
constexpr std::size_t BatchGrowth = 16;
/// The same where a batch is read aside: the handing out waits for the next batch when it comes
/// to it before that is read, and a batch read in the time the one before it is handed out may be
/// a few times as large only.
constexpr std::size_t AsideBatchGrowth = 4;
/// A batch read aside from this many rows is read in parts at once.
constexpr int PartedBatchRows = 2048;
/// Readings of the table at once for what is read aside: a batch's segments, or a spill's parts.
constexpr int MostAsideParts = 8;
/// A spill's parts write each bucket's records in chunks of about this size.
constexpr std::size_t SpillChunkBytes = std::size_t(16) << 10;
/// and go through the table's rows this many at a time.
constexpr std::size_t SpillWindowRows = std::size_t(1) << 14;
constexpr quint32 NoPlace = std::numeric_limits<quint32>::max();

} // namespace

std::vector<ResultRows::Source> ResultRows::sourcesOf(std::span<const int> fields) const
{
    std::vector<Source> sources(fields.size());
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::size_t f = std::size_t(fields[k]);
        const int type = m_fields[f].jetType;
        sources[k] = m_retainedByField[f]                             ? Source::Kept
                     : type == JetType::Text || type == JetType::Memo ? Source::Text
                                                                      : Source::Formatted;
    }
    return sources;
}

namespace {

/// The text of a value in the form asked for, at the end of out.
void appendText(TextBuffer& out, const Value& v, const FieldDef& def, TextForm form,
                const ValueFormatter& formatter)
{
    if (form == TextForm::Value)
        formatter.appendText(out, v, def);
    else
        formatter.appendDisplayText(out, v, def);
}

} // namespace

void ResultRows::rowPiece(RecordPieces& pieces, std::size_t k, const JetRow& row, std::size_t f,
                          Source source, TextForm form, const ValueFormatter& formatter) const
{
    TextBuffer& chars = pieces.chars();
    const qsizetype from = chars.size();
    if (source == Source::Text)
        row.appendText(m_columns[f], chars);
    else
        row.appendFormatted(m_columns[f], m_fields[f], form == TextForm::Display, formatter, chars);
    pieces.setWritten(k, from);
}

void ResultRows::keptPiece(RecordPieces& pieces, std::size_t k, int row, std::size_t f, TextForm form,
                           const ValueFormatter& formatter) const
{
    const Value& value = m_retainedByField[f]->value(std::size_t(row));
    // A kept text is its own text in both forms (as the formatter gives it): seen where it is.
    if (const QString* text = std::get_if<QString>(&value); text && m_fields[f].jetType != JetType::Numeric) {
        pieces.setDirect(k, *text);
        return;
    }
    if (std::holds_alternative<std::monostate>(value)) {
        pieces.setDirect(k, {});
        return;
    }
    TextBuffer& chars = pieces.chars();
    const qsizetype from = chars.size();
    appendText(chars, value, m_fields[f], form, formatter);
    pieces.setWritten(k, from);
}

void ResultRows::readTexts(int first, int end, std::span<const int> fields, TextForm form,
                           const ValueFormatter& formatter, std::size_t shortest,
                           const RecordTextVisitor& visit)
{
    startDueReading();
    if (end <= first)
        return;
    const std::vector<Source> sources = sourcesOf(fields);
    if (std::all_of(sources.begin(), sources.end(), [](Source s) { return s == Source::Kept; })) {
        // Nothing to read from the file.
        RecordPieces pieces(fields.size());
        for (int row = first; row < end; ++row) {
            pieces.clear();
            for (std::size_t k = 0; k < fields.size(); ++k)
                keptPiece(pieces, k, row, std::size_t(fields[k]), form, formatter);
            if (!visit(row, pieces.views()))
                return;
        }
        return;
    }
    if (m_outOfOrder) {
        readTextsOutOfOrder(first, end, fields, sources, form, formatter, visit);
        return;
    }
    finishFilling(true);
    // A record's texts one after another in one buffer, handed out as views into it; where
    // every field is read from the row and every text is wanted, the row writes them all in one
    // call.
    RecordPieces pieces(fields.size());
    std::vector<qsizetype> ends(fields.size());
    std::vector<JetTextColumn> fromRow;
    if (shortest == 0 &&
        std::none_of(sources.begin(), sources.end(), [](Source s) { return s == Source::Kept; })) {
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const std::size_t f = std::size_t(fields[k]);
            fromRow.push_back({m_columns[f], sources[k] == Source::Text ? nullptr : &m_fields[f]});
        }
    }
    const JetRowVisitor fill = [&](std::size_t index, const JetRow& row) {
        const int resultRow = first + int(index);
        pieces.clear();
        if (!fromRow.empty()) {
            row.appendTexts(fromRow, form == TextForm::Display, formatter, pieces.chars(), ends.data());
            qsizetype from = 0;
            for (std::size_t k = 0; k < fields.size(); ++k) {
                pieces.setRange(k, from, ends[k]);
                from = ends[k];
            }
            return visit(resultRow, pieces.views());
        }
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const std::size_t f = std::size_t(fields[k]);
            if (sources[k] == Source::Kept)
                keptPiece(pieces, k, resultRow, f, form, formatter);
            else if (sources[k] == Source::Text && shortest > 0 &&
                     row.textLengthBound(m_columns[f]) < shortest)
                pieces.setDirect(k, {}); // too short for what the reader wants: not decoded
            else
                rowPiece(pieces, k, row, f, sources[k], form, formatter);
        }
        return visit(resultRow, pieces.views());
    };
    if (m_rows)
        m_table->readRows(std::span<const quint32>(m_rows->data() + first, std::size_t(end - first)), fill);
    else
        m_table->readRows(std::size_t(first), std::size_t(end), fill);
}

bool ResultRows::TextBatch::holds(int row, std::span<const int> asked, TextForm askedForm,
                                  const ValueFormatter* by) const
{
    return row >= first && row < end && asks(asked, askedForm, by);
}

bool ResultRows::TextBatch::asks(std::span<const int> asked, TextForm askedForm,
                                 const ValueFormatter* by) const
{
    return form == askedForm && formatter == by &&
           std::equal(fields.begin(), fields.end(), asked.begin(), asked.end());
}

void ResultRows::Bytes::grow(std::size_t length)
{
    const std::size_t capacity = std::max({std::size_t(4096), m_capacity * 2, m_size + length});
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_size > 0)
        std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}

void ResultRows::Bytes::reset(std::size_t capacity)
{
    m_size = 0;
    if (capacity > m_capacity || (capacity < m_capacity / 2 && m_capacity > 4096)) {
        m_data.reset();
        m_capacity = 0;
        if (capacity > 0) {
            m_data = std::make_unique_for_overwrite<char[]>(capacity);
            m_capacity = capacity;
        }
    }
}

std::size_t ResultRows::TextBatch::memory() const
{
    std::size_t bytesHeld = bytes.size();
    for (const Bytes& segment : more)
        bytesHeld += segment.size();
    return bytesHeld + rowAt.size() * sizeof(quint32);
}

void ResultRows::TextBatch::append(Bytes& bytes, QStringView text)
{
    const char16_t* chars = text.utf16();
    const std::size_t n = std::size_t(text.size());
    // Room for the longest header and the characters in two bytes each; written as Latin-1 first,
    // rewritten as UTF-16 where a character does not fit.
    char* to = bytes.room(10 + n * 2);
    const bool wide = [&] {
        char16_t bits = 0;
        for (std::size_t i = 0; i < n; ++i)
            bits |= chars[i];
        return bits > 0xFF;
    }();
    std::uint64_t header = std::uint64_t(n) * 2 + (wide ? 1 : 0);
    do {
        *to++ = char((header & 0x7F) | (header > 0x7F ? 0x80 : 0));
        header >>= 7;
    } while (header);
    if (wide) {
        std::memcpy(to, chars, n * 2);
        to += n * 2;
    } else {
        for (std::size_t i = 0; i < n; ++i)
            to[i] = char(chars[i]);
        to += n;
    }
    bytes.commit(to);
}

quint32 ResultRows::TextBatch::put(quint32 place, TextBuffer& out) const
{
    const Bytes& bytes = segment(place);
    std::size_t at = place & OffsetMask;
    std::uint64_t header = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        header |= std::uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    const std::size_t chars = std::size_t(header / 2);
    char16_t* to = out.reserve(qsizetype(chars));
    if (header & 1) {
        std::memcpy(to, bytes.data() + at, chars * 2);
        at += chars * 2;
    } else {
        const auto* from = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        for (std::size_t i = 0; i < chars; ++i)
            to[i] = char16_t(from[i]);
        at += chars;
    }
    out.commit(to + chars);
    return (place & ~OffsetMask) | quint32(at);
}

void ResultRows::shapeBatch(TextBatch& batch, std::span<const int> fields, const std::vector<Source>& sources,
                            TextForm form, const ValueFormatter& formatter) const
{
    batch.fields.assign(fields.begin(), fields.end());
    batch.form = form;
    batch.formatter = &formatter;
    batch.stored.clear();
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (sources[k] != Source::Kept)
            batch.stored.push_back(k);
    }
}

void ResultRows::startBatch(TextBatch& batch, int first, int end, std::span<const int> fields,
                            const std::vector<Source>& sources, TextForm form,
                            const ValueFormatter& formatter, std::size_t expectedBytes) const
{
    batch.first = batch.end = first; // no batch until it is made
    shapeBatch(batch, fields, sources, form, formatter);
    const std::size_t count = std::size_t(end - first);
    batch.rowAt.assign(count, 0);
    batch.bytes.reset(expectedBytes);
    batch.more.clear();
    batch.byPage.clear(); // placed by the first fill: for a batch read aside, on its thread
    batch.read = 0;
    batch.end = end;
}

void ResultRows::placeByPage(TextBatch& batch) const
{
    const std::size_t count = std::size_t(batch.rows());
    const quint32* tableRows = m_rows->data() + batch.first;
    // A result holds each table row once: their order alone sorts the places. Sorted as one
    // word each, the table row above the place, rather than through the table rows.
    std::vector<quint64> words(count);
    for (std::size_t i = 0; i < count; ++i)
        words[i] = quint64(tableRows[i]) << 32 | i;
    std::sort(words.begin(), words.end());
    batch.byPage.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        batch.byPage[i] = quint32(words[i]);
}

std::vector<quint32> ResultRows::tableRowsOf(const TextBatch& batch, std::size_t from, std::size_t to) const
{
    std::vector<quint32> tableRows(to - from);
    for (std::size_t i = from; i < to; ++i)
        tableRows[i - from] = (*m_rows)[std::size_t(batch.first) + batch.byPage[i]];
    return tableRows;
}

void ResultRows::tooMuchText() const
{
    throw DataError(QStringLiteral("Tabuľka „%1“ má priveľa textu na čítanie naraz.").arg(m_table->name()));
}

quint32 ResultRows::appendRowTexts(const TextBatch& batch, Bytes& to, RecordPieces& pieces, const JetRow& row,
                                   const std::vector<Source>& sources, const ValueFormatter& formatter) const
{
    if (to.size() > TextBatch::OffsetMask)
        tooMuchText();
    const auto start = quint32(to.size());
    pieces.clear();
    for (const std::size_t k : batch.stored) {
        rowPiece(pieces, k, row, std::size_t(batch.fields[k]), sources[k], batch.form, formatter);
        TextBatch::append(to, pieces.written(k));
    }
    return start;
}

void ResultRows::fillBatch(TextBatch& batch, std::size_t rows, const std::vector<Source>& sources,
                           const ValueFormatter& formatter, const std::atomic<bool>* stop)
{
    if (batch.read == 0 && batch.byPage.empty())
        placeByPage(batch);
    const std::size_t from = batch.read;
    const std::size_t to = std::min(batch.byPage.size(), from + rows);
    if (from >= to)
        return;
    RecordPieces pieces(batch.fields.size());
    try {
        m_table->readRows(tableRowsOf(batch, from, to), [&](std::size_t index, const JetRow& row) {
            if (stop && stop->load(std::memory_order_relaxed))
                return false; // what is left is read by whoever needs it
            batch.rowAt[batch.byPage[from + index]] =
                appendRowTexts(batch, batch.bytes, pieces, row, sources, formatter);
            ++batch.read;
            return true;
        });
    } catch (...) {
        batch.end = batch.first; // a batch read in part is dropped
        throw;
    }
    if (batch.complete())
        std::vector<quint32>().swap(batch.byPage);
}

bool ResultRows::fillBatchInParts(TextBatch& batch, const std::vector<Source>& sources,
                                  const ValueFormatter& formatter, const std::atomic<bool>* stop)
{
    if (batch.read == 0 && batch.byPage.empty())
        placeByPage(batch);
    const std::size_t count = m_parts.size();
    const std::size_t places = batch.byPage.size();
    const std::size_t expected = batch.bytes.capacity() / count + 1;
    batch.more.resize(count - 1);
    for (Bytes& segment : batch.more)
        segment.reset(expected);
    // Each part its share of the places, which are in the order of the file's pages. Where its
    // rows' texts start is kept in order of its places first: written straight into rowAt, at
    // places all over it, the parts would fight over the same lines of memory.
    std::vector<std::vector<quint32>> starts(count);
    const auto fill = [&](std::size_t part) {
        // The segment is written through a Bytes of this thread's own, moved here and back: the
        // segments lie side by side, and their sizes, changed with every text, would share lines
        // of memory with each other and with what the other parts read of the batch.
        Bytes& segment = part == 0 ? batch.bytes : batch.more[part - 1];
        Bytes to = std::move(segment);
        const auto giveBack = qScopeGuard([&] { segment = std::move(to); });
        const std::size_t from = places * part / count;
        const std::size_t end = places * (part + 1) / count;
        std::vector<quint32>& start = starts[part];
        start.resize(end - from);
        RecordPieces pieces(batch.fields.size());
        std::size_t read = 0;
        m_parts[part]->readRows(tableRowsOf(batch, from, end), [&](std::size_t index, const JetRow& row) {
            if (stop && stop->load(std::memory_order_relaxed))
                return false;
            start[index] = quint32(part) << TextBatch::SegmentShift |
                           appendRowTexts(batch, to, pieces, row, sources, formatter);
            ++read;
            return true;
        });
        return read == end - from;
    };
    std::vector<HelperThread> helpers;
    helpers.reserve(count);
    std::vector<char> done(count, 0);
    std::atomic<bool> failed = false;
    const auto run = [&](std::size_t part) {
        try {
            done[part] = fill(part);
        } catch (...) {
            failed.store(true, std::memory_order_relaxed);
        }
    };
    for (std::size_t part = 1; part < count; ++part) {
        try {
            helpers.emplace_back([&run, part] { run(part); });
        } catch (...) {
            // No thread to be had, or no memory for one: the helpers started are joined below.
            failed.store(true, std::memory_order_relaxed);
            break;
        }
    }
    if (!failed.load(std::memory_order_relaxed))
        run(0);
    for (HelperThread& helper : helpers)
        helper.join();
    if (failed.load(std::memory_order_relaxed) || std::find(done.begin(), done.end(), 0) != done.end()) {
        // Read again from its start by whoever needs it, with the error there is, if any.
        batch.more.clear();
        batch.bytes.reset(batch.bytes.capacity());
        batch.read = 0;
        return false;
    }
    for (std::size_t part = 0; part < count; ++part) {
        const std::size_t from = places * part / count;
        for (std::size_t i = 0; i < starts[part].size(); ++i)
            batch.rowAt[batch.byPage[from + i]] = starts[part][i];
    }
    batch.read = places;
    std::vector<quint32>().swap(batch.byPage);
    return true;
}

bool ResultRows::inSpill(const TextBatch& batch) const
{
    if (!m_spill || !m_spill->shape.holds(batch.first, batch.fields, batch.form, batch.formatter))
        return false;
    const int bucket = m_spill->bucketOf(batch.first);
    return batch.first == m_spill->bucketFirst(bucket) && batch.end == m_spill->bucketEnd(bucket);
}

bool ResultRows::startSpill(int first, int bucketRows, std::span<const int> fields,
                            const std::vector<Source>& sources, TextForm form,
                            const ValueFormatter& formatter)
{
    auto spill = std::make_unique<Spill>();
    try {
        spill->file = std::make_unique<SpillFile>();
    } catch (const std::system_error&) {
        m_spillTried = true; // no temporary file: batches read from the file
        return false;
    }
    shapeBatch(spill->shape, fields, sources, form, formatter);
    spill->shape.first = first;
    spill->shape.end = m_rowCount;
    spill->bucketRows = bucketRows;
    spill->chunks.resize(std::size_t(spill->buckets()));
    m_spill = std::move(spill);
    startBucket(m_next, 0, fields, sources, form, formatter);
    return true;
}

void ResultRows::startBucket(TextBatch& batch, int bucket, std::span<const int> fields,
                             const std::vector<Source>& sources, TextForm form,
                             const ValueFormatter& formatter) const
{
    startBatch(batch, m_spill->bucketFirst(bucket), m_spill->bucketEnd(bucket), fields, sources, form,
               formatter, 0);
}

bool ResultRows::writeSpill(TextBatch& firstBucket, const std::vector<Source>& sources,
                            const ValueFormatter& formatter, const std::atomic<bool>* stop)
{
    Spill& spill = *m_spill;
    const TextBatch& shape = spill.shape;
    // Per table row, its place in the spill, if it has one.
    const std::size_t tableRows = m_table->rowCount();
    Slices::Buffer<quint32> place(tableRows);
    std::fill(place.begin(), place.end(), NoPlace);
    for (int row = shape.first; row < shape.end; ++row)
        place[(*m_rows)[std::size_t(row)]] = quint32(row - shape.first);
    // Each part its share of the table's rows, split where a page ends: no page is read twice.
    const std::size_t parts = std::max<std::size_t>(1, m_parts.size());
    std::vector<std::size_t> from(parts + 1, tableRows);
    from[0] = 0;
    for (std::size_t part = 1; part < parts; ++part) {
        const std::size_t split = tableRows * part / parts;
        from[part] =
            std::max(from[part - 1], split == 0 ? 0 : std::min(tableRows, m_table->nextPageRow(split - 1)));
    }
    const std::size_t buckets = std::size_t(spill.buckets());
    std::vector<std::vector<std::vector<Spill::Chunk>>> written(
        parts, std::vector<std::vector<Spill::Chunk>>(buckets));
    // The first bucket is kept as it is written, too: a segment of the batch per part, and per
    // row of it, its place in the bucket and where its texts start.
    firstBucket.more.resize(parts - 1);
    std::vector<std::vector<std::pair<quint32, quint32>>> kept(parts);
    std::atomic<bool> failed = false;
    const auto write = [&](std::size_t part) {
        std::vector<Bytes> out(buckets);
        std::vector<std::vector<Spill::Chunk>>& chunks = written[part];
        const auto flush = [&](std::size_t bucket) {
            Bytes& bytes = out[bucket];
            chunks[bucket].push_back({spill.file->append(bytes.data(), bytes.size()), bytes.size()});
            bytes.reset(bytes.capacity());
        };
        // Written through a Bytes of this thread's own, as in fillBatchInParts().
        Bytes& segmentHeld = part == 0 ? firstBucket.bytes : firstBucket.more[part - 1];
        Bytes segment = std::move(segmentHeld);
        const auto giveBack = qScopeGuard([&] { segmentHeld = std::move(segment); });
        const auto segmentTag = quint32(part) << TextBatch::SegmentShift;
        RecordPieces pieces(shape.fields.size());
        std::vector<quint32> rows;
        rows.reserve(SpillWindowRows);
        bool going = true;
        const JetRowVisitor visit = [&](std::size_t index, const JetRow& row) {
            if ((stop && stop->load(std::memory_order_relaxed)) || failed.load(std::memory_order_relaxed))
                return going = false;
            const quint32 at = place[rows[index]];
            const std::size_t bucket = at / quint32(spill.bucketRows);
            Bytes& bytes = out[bucket];
            if (bytes.capacity() == 0)
                bytes.reset(SpillChunkBytes);
            char* to = bytes.room(sizeof at);
            std::memcpy(to, &at, sizeof at);
            bytes.commit(to + sizeof at);
            const std::size_t texts = bytes.size();
            appendRowTexts(shape, bytes, pieces, row, sources, formatter);
            if (bucket == 0) {
                const std::size_t length = bytes.size() - texts;
                if (segment.size() > TextBatch::OffsetMask)
                    tooMuchText();
                kept[part].emplace_back(at, segmentTag | quint32(segment.size()));
                char* copy = segment.room(length);
                std::memcpy(copy, bytes.data() + texts, length);
                segment.commit(copy + length);
            }
            if (bytes.size() + 1024 > SpillChunkBytes)
                flush(bucket);
            return true;
        };
        for (std::size_t first = from[part]; first < from[part + 1] && going; first += SpillWindowRows) {
            rows.clear();
            const std::size_t end = std::min(from[part + 1], first + SpillWindowRows);
            for (std::size_t tableRow = first; tableRow < end; ++tableRow) {
                if (place[tableRow] != NoPlace)
                    rows.push_back(quint32(tableRow));
            }
            if (m_parts.empty())
                m_table->readRows(rows, visit);
            else
                m_parts[part]->readRows(rows, visit);
        }
        if (!going)
            return;
        for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
            if (out[bucket].size() > 0)
                flush(bucket);
        }
    };
    std::vector<std::function<void()>> tasks;
    for (std::size_t part = 0; part < parts; ++part) {
        tasks.emplace_back([&, part] {
            try {
                write(part);
            } catch (...) {
                failed.store(true, std::memory_order_relaxed); // the other parts stop at their next row
                throw;
            }
        });
    }
    Slices::runAll(tasks);
    if (stop && stop->load(std::memory_order_relaxed))
        return false;
    for (std::size_t part = 0; part < parts; ++part) {
        for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
            const std::vector<Spill::Chunk>& chunks = written[part][bucket];
            spill.chunks[bucket].insert(spill.chunks[bucket].end(), chunks.begin(), chunks.end());
        }
        for (const auto& [at, start] : kept[part])
            firstBucket.rowAt[at] = start;
    }
    firstBucket.read = firstBucket.rowAt.size();
    return true;
}

void ResultRows::fillBucket(TextBatch& batch, int bucket) const
{
    const Spill& spill = *m_spill;
    if (batch.first != spill.bucketFirst(bucket) || batch.end != spill.bucketEnd(bucket))
        throw std::logic_error("a batch read from the spill must be one of its buckets");
    const std::vector<Spill::Chunk>& chunks = spill.chunks[std::size_t(bucket)];
    std::uint64_t total = 0;
    for (const Spill::Chunk& chunk : chunks)
        total += chunk.size;
    if (total > TextBatch::OffsetMask)
        tooMuchText();
    const std::size_t size = std::size_t(total);
    batch.bytes.reset(size);
    char* to = batch.bytes.room(size);
    for (const Spill::Chunk& chunk : chunks) {
        spill.file->read(chunk.at, to, chunk.size);
        to += chunk.size;
    }
    batch.bytes.commit(to);
    // Each record: its place, then its texts, each a length before its characters (see append()).
    const char* data = batch.bytes.data();
    const auto offset = quint32(spill.bucketFirst(bucket) - spill.shape.first);
    const std::size_t rows = batch.rowAt.size();
    const std::size_t texts = batch.stored.size();
    const auto damaged = [] { throw std::runtime_error("the spill does not hold its rows"); };
    std::size_t at = 0;
    std::size_t records = 0;
    while (at < size) {
        quint32 place;
        if (size - at < sizeof place)
            damaged();
        std::memcpy(&place, data + at, sizeof place);
        at += sizeof place;
        // Every record's texts start after its place: a row given twice is found as one not 0.
        if (place - offset >= rows || batch.rowAt[place - offset] != 0)
            damaged();
        batch.rowAt[place - offset] = quint32(at);
        for (std::size_t k = 0; k < texts; ++k) {
            std::uint64_t header = 0;
            for (int shift = 0;; shift += 7) {
                if (at >= size || shift > 63)
                    damaged();
                const auto byte = static_cast<unsigned char>(data[at++]);
                header |= std::uint64_t(byte & 0x7F) << shift;
                if (!(byte & 0x80))
                    break;
            }
            const std::uint64_t length = (header / 2) * (header & 1 ? 2 : 1);
            if (length > size - at)
                damaged();
            at += std::size_t(length);
        }
        ++records;
    }
    if (records != rows)
        damaged();
    batch.read = rows;
}

bool ResultRows::batchFromSpill(int row, std::span<const int> fields, const std::vector<Source>& sources,
                                TextForm form, const ValueFormatter& formatter)
{
    if (!m_spill || !m_spill->complete || !m_spill->shape.holds(row, fields, form, &formatter))
        return false;
    const int bucket = m_spill->bucketOf(row);
    m_next.end = m_next.first;
    startBucket(m_batch, bucket, fields, sources, form, formatter);
    try {
        fillBucket(m_batch, bucket);
        return true;
    } catch (const std::exception&) {
        m_spill.reset(); // its rows read from the file as usual
        m_spillTried = true;
        m_batch.end = m_batch.first;
        return false;
    }
}

void ResultRows::fillNextAside(const std::vector<Source>& sources, const ValueFormatter& formatter)
{
    if (!(m_next.first < m_next.end) || m_next.complete())
        return;
    if (!m_partsAsked) {
        // Nothing else reads the table while the batch is read aside.
        m_partsAsked = true;
        static_assert(std::size_t(MostAsideParts) <= TextBatch::MostSegments);
        m_parts = m_table->readInParts(MostAsideParts);
    }
    m_fillingFormatter = std::make_unique<ValueFormatter>(formatter);
    // While a spill is written, any of its rows waits for it.
    const bool spilling = inSpill(m_next) && !m_spill->complete;
    m_fillingFirst = spilling ? m_spill->shape.first : m_next.first;
    m_fillingEnd = spilling ? m_spill->shape.end : m_next.end;
    m_stopFilling.store(false, std::memory_order_relaxed);
    m_fillingDone.store(false, std::memory_order_relaxed);
    try {
        m_filling = std::thread([this, sources] {
            if (inSpill(m_next)) {
                try {
                    if (!m_spill->complete) {
                        m_spill->complete = writeSpill(m_next, sources, *m_fillingFormatter, &m_stopFilling);
                        m_spill->stopped = !m_spill->complete;
                    }
                    // The first bucket is kept as the spill is written; the others come from it.
                    if (!m_spill->complete)
                        m_next.end = m_next.first;
                    else if (!m_next.complete())
                        fillBucket(m_next, m_spill->bucketOf(m_next.first));
                } catch (...) {
                    m_next.end = m_next.first; // the batch, or the whole spill, read as usual
                }
                m_fillingDone.store(true, std::memory_order_release);
                return;
            }
            try {
                if (m_parts.size() < 2 || m_next.rows() < PartedBatchRows || m_next.read > 0 ||
                    !fillBatchInParts(m_next, sources, *m_fillingFormatter, &m_stopFilling))
                    fillBatch(m_next, std::size_t(m_next.rows()), sources, *m_fillingFormatter,
                              &m_stopFilling);
            } catch (...) {
                // Dropped (see fillBatch): the error comes when its rows are read.
            }
            m_fillingDone.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        m_aside = false; // no thread to be had: read in slices as usual
    }
}

void ResultRows::startDueReading()
{
    if (!std::exchange(m_asideDue, false) || !m_next.formatter)
        return;
    fillNextAside(sourcesOf(m_next.fields), *m_next.formatter);
}

void ResultRows::finishFilling(bool stop)
{
    if (!m_filling.joinable())
        return;
    if (stop)
        m_stopFilling.store(true, std::memory_order_relaxed);
    m_filling.join();
    for (const std::unique_ptr<JetTablePart>& part : m_parts)
        part->countReads();
    if (m_spill && !m_spill->complete) {
        // Stopped, or failed: its rows are read from the file as usual; where it was only
        // stopped, it may be tried again.
        m_spillTried = !m_spill->stopped;
        m_spill.reset();
    }
}

bool ResultRows::textsReady(int first, int end, std::span<const int> fields, TextForm form,
                            const ValueFormatter& formatter)
{
    startDueReading();
    if (!m_filling.joinable() || m_fillingDone.load(std::memory_order_acquire) || first >= end)
        return true;
    // Only what lies in the batch being read aside must wait for it; what is kept in memory, or
    // in the batch handed out, is there, and anything else is read when it is asked for.
    const std::vector<Source> sources = sourcesOf(fields);
    if (std::all_of(sources.begin(), sources.end(), [](Source s) { return s == Source::Kept; }))
        return true;
    if (m_batch.holds(first, fields, form, &formatter) && end <= m_batch.end)
        return true;
    if (m_start.holds(first, fields, form, &formatter) && end <= m_start.end)
        return true;
    // Other texts than those read aside stop the reading when they are asked for: no waiting.
    return !m_next.asks(fields, form, &formatter) || !(first < m_fillingEnd && end > m_fillingFirst);
}

void ResultRows::startNextBatch(std::span<const int> fields, const std::vector<Source>& sources,
                                TextForm form, const ValueFormatter& formatter)
{
    const int first = m_batch.end;
    if (first >= m_rowCount) {
        m_next.end = m_next.first;
        return;
    }
    if (m_spill && m_spill->complete && m_spill->shape.holds(first, fields, form, &formatter)) {
        // The bucket that holds the next row, which may start before it (the reading came to the
        // spill from elsewhere).
        startBucket(m_next, m_spill->bucketOf(first), fields, sources, form, formatter);
        return;
    }
    const int last = m_batch.rows();
    const std::size_t perRow = std::max<std::size_t>(1, m_batch.memory() / std::size_t(last));
    std::size_t rows = std::min<std::size_t>(std::size_t(LargestBatchRows),
                                             std::max<std::size_t>(FirstBatchRows, batchBytes / perRow));
    // Read aside, all the rows left that more than one batch holds are read from the file once,
    // into a spill, rather than in batches that each read most of the table's pages again. Its
    // buckets come from it at little cost: they are half a batch, for less memory.
    if (m_aside && !m_spill && !m_spillTried && std::size_t(m_rowCount - first) > rows &&
        startSpill(first, int(std::max<std::size_t>(FirstBatchRows, rows / 2)), fields, sources, form,
                   formatter))
        return;
    // Where one batch cannot take all the rows left, the batches grow from the small first one
    // step by step: the next batch is read in shares of what is handed out of this one, and a far
    // larger one would make each share long (the first page's rows would read much of it at once).
    if (std::size_t(m_rowCount - first) > rows)
        rows = std::min(rows, std::size_t(last) * (m_aside ? AsideBatchGrowth : BatchGrowth));
    const int end = std::size_t(m_rowCount - first) > rows ? first + int(rows) : m_rowCount;
    startBatch(m_next, first, end, fields, sources, form, formatter,
               perRow * std::size_t(end - first) + perRow * std::size_t(end - first) / 8);
}

void ResultRows::readTextsOutOfOrder(int first, int end, std::span<const int> fields,
                                     const std::vector<Source>& sources, TextForm form,
                                     const ValueFormatter& formatter, const RecordTextVisitor& visit)
{
    RecordPieces pieces(fields.size());
    int row = first;
    while (row < end) {
        // The result's first rows, kept once other batches are handed out: nothing read aside is
        // stopped for them.
        const bool inBatch = m_batch.holds(row, fields, form, &formatter);
        const bool atStart = !inBatch && m_start.holds(row, fields, form, &formatter);
        if (!inBatch && !atStart) {
            startDueReading();
            // The reading aside is waited for where its batch is wanted, and stopped where not.
            // Any row of a spill waits for it: once it is written, its rows are read from it.
            const bool spilled = m_spill && m_spill->shape.holds(row, fields, form, &formatter);
            const bool wanted = spilled || (row == m_fillingFirst && m_next.asks(fields, form, &formatter));
            finishFilling(!wanted);
            // Read aside, a report's first pages are looked at again (a preview's): the first
            // batch, small, stays at hand.
            if (m_aside && m_batch.first == 0 && m_batch.complete())
                m_start = std::exchange(m_batch, TextBatch());
            if (m_next.holds(row, fields, form, &formatter) && (row == m_next.first || m_next.complete())) {
                // The reading has come to the next batch: what is left of it is read now.
                fillBatch(m_next, std::size_t(m_next.rows()), sources, formatter);
                std::swap(m_batch, m_next);
            } else if (!batchFromSpill(row, fields, sources, form, formatter)) {
                m_next.end = m_next.first;
                startBatch(m_batch, row,
                           m_rowCount - row > FirstBatchRows ? row + FirstBatchRows : m_rowCount, fields,
                           sources, form, formatter, 0);
                fillBatch(m_batch, std::size_t(m_batch.rows()), sources, formatter);
            }
            startNextBatch(fields, sources, form, formatter);
            // Read aside from the next call on: the rows of this one are still to be handed out
            // and used (painted, say), which the reading's threads would slow.
            m_asideDue = m_aside;
        }
        const TextBatch& batch = atStart ? m_start : m_batch;
        const int stop = std::min(end, batch.end);
        const int from = row;
        bool stopped = false;
        for (; row < stop; ++row) {
            quint32 at = batch.rowAt[std::size_t(row - batch.first)];
            // The rows lie in the batch in the order of the file's pages: the texts of a row a few
            // ahead are asked for from memory now, so that they are in the cache when it comes.
            constexpr int Ahead = 8;
            if (row + Ahead < batch.end)
                __builtin_prefetch(batch.address(batch.rowAt[std::size_t(row + Ahead - batch.first)]));
            pieces.clear();
            for (std::size_t k = 0; k < fields.size(); ++k) {
                if (sources[k] == Source::Kept) {
                    keptPiece(pieces, k, row, std::size_t(fields[k]), form, formatter);
                } else {
                    const qsizetype from = pieces.chars().size();
                    at = batch.put(at, pieces.chars());
                    pieces.setWritten(k, from);
                }
            }
            if (!visit(row, pieces.views())) {
                stopped = true;
                ++row;
                break;
            }
        }
        // The next batch is read in step with the handing out of this one: done when this one is.
        if (!m_aside && !atStart && m_next.first < m_next.end && !m_next.complete()) {
            const std::size_t handed = std::size_t(row - from);
            const std::size_t share =
                (handed * std::size_t(m_next.rows()) + std::size_t(m_batch.rows()) - 1) /
                std::size_t(m_batch.rows());
            try {
                fillBatch(m_next, share + share / 4 + 1, sources, formatter);
            } catch (const std::exception&) {
                // Dropped: the rows asked for are handed out; the error comes when its rows are.
            }
        }
        if (stopped)
            return;
    }
}

void ResultRows::setBatchBudget(std::size_t bytes)
{
    batchBytes = bytes > 0 ? bytes : BatchBytes;
}
