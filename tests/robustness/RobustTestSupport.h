#pragma once

// Shared by the robustness tests: demo databases from mdbgen, where things are in such a file,
// a file's fingerprint for the read-only promise, and a recorder that answers every message box
// the program shows and remembers what it said.

#include <QByteArray>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <vector>

/// Writes a demo database with mdbgen, always with the same "today", so that the same rows and
/// seed give the same file. Returns what went wrong, or an empty text.
QString writeDemo(const QString& path, int rows, int seed);

QByteArray readWholeFile(const QString& path);
bool writeWholeFile(const QString& path, const QByteArray& bytes);

/// What the read-only promise compares: the contents and the modification time to the
/// nanosecond.
struct Fingerprint
{
    bool exists = false;
    QByteArray sha256;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    long modifiedNanoseconds = 0;

    static Fingerprint of(const QString& path);
    bool operator==(const Fingerprint&) const = default;
    QString describe() const;
};

/// Moves a file's modification time three days back, so that any write would show in it.
bool ageFile(const QString& path);

/// One message box as the user saw it.
struct ShownBox
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
};

/// What a message of start-up or the data browser means, by its exact texts.
enum class BoxKind { MissingFile, Connection, Structure, Damage, ErrorReport, Unknown };
BoxKind kindOf(const ShownBox& box);
QString kindName(BoxKind kind);

/// Answers every modal window that opens while it lives: a message box with its default button
/// (recorded in boxes), any other window is closed (its class recorded in otherWindows).
class BoxRecorder : public QObject
{
public:
    BoxRecorder();

    std::vector<ShownBox> boxes;
    QStringList otherWindows;
    /// Called when a message box is found, before it is answered.
    std::function<void()> onBox;
    /// The kinds of the boxes shown so far, in order.
    std::vector<BoxKind> kinds() const;

private:
    QTimer m_timer;
};

/// Where things are in a Jet 4 file made by mdbgen, found with the database layer's own reader
/// and the pages' own type bytes.
struct FileLayout
{
    int pageSize = 4096;
    std::uint32_t pageCount = 0;
    std::vector<std::uint32_t> catalogDefinition; ///< the catalog's definition pages (page 2 on)
    std::vector<std::uint32_t> catalogData;       ///< the catalog's data pages
    std::vector<std::uint32_t> tableDefinitions;  ///< definition pages of both tables
    std::vector<std::uint32_t> dataPages;         ///< data pages of TerminyMereni
    std::vector<std::uint32_t> settingsPages;     ///< data pages of IniTable
    std::vector<std::uint32_t> longValuePages;    ///< pages of memo values stored out of their row
    std::vector<std::uint32_t> mapHolders;        ///< pages holding the two tables' usage maps
    std::uint32_t appliancesDefinition = 0;       ///< first definition page of TerminyMereni
    std::uint32_t appliancesMap = 0;              ///< TerminyMereni's usage map (page << 8 | row)
    std::uint32_t storedAppliances = 0;           ///< rows TerminyMereni's definition records

    /// Throws DataError when the file cannot be read.
    static FileLayout of(const QString& path);
};

/// A u16 and a u32 little-endian, read and written in a file's bytes.
std::uint16_t u16At(const QByteArray& bytes, qsizetype offset);
std::uint32_t u32At(const QByteArray& bytes, qsizetype offset);
void putU16(QByteArray& bytes, qsizetype offset, std::uint16_t value);
void putU32(QByteArray& bytes, qsizetype offset, std::uint32_t value);

/// The bytes of row `row` of a data page in a file: [start, end), false when the offset table
/// does not describe it.
bool rowSpan(const QByteArray& file, std::uint32_t page, int row, int& start, int& end);
