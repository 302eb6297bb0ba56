#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>

// Shared dialogs and helpers. Every message the program shows goes through ZobrazInfo,
// ZobrazVarovani and PolozDotaz; the windows built here are modal, built on each call and
// destroyed before the call returns.

/// Answers of PolozDotaz, numbered as the Windows button identifiers.
namespace Odpoved {
inline constexpr int Ano = 6;    // Yes
inline constexpr int Ne = 7;     // No
inline constexpr int Zrusit = 2; // Cancel
inline constexpr int Nic = 0;    // no box was shown
} // namespace Odpoved

/// The application title ("Omnira - kontrolník"), read afresh on every call.
QString TitulekAplikace();

void ZobrazInfo(const QString& text);
void ZobrazInfo(const QString& caption, const QString& text);
void ZobrazVarovani(const QString& caption, const QString& text);
/// kind 1: Yes/No, question; 2: Yes/No, warning; 3: Yes/No/Cancel, question;
/// 4: Yes/No/Cancel, warning. The second button (No) is the default. Escape and the close box
/// answer Cancel in kinds 3 and 4 and No in kinds 1 and 2. Any other kind: 0, no box.
int PolozDotaz(const QString& caption, const QString& text, std::uint8_t kind);

/// The generic error report: a stop-icon box under the application title with the error's text,
/// to which a full stop is added when its last character sorts after "." in byte order.
void ZobrazChybu(const QString& errorText);

/// A modal text window of width x height pixels including the window frame (the frame the window
/// manager reports is subtracted from the client area), centred on the screen, holding text in
/// one text box. Scroll-bar kinds: 0 both, 1 horizontal, 2 none, 3 vertical, other: none.
/// fixedFont: "Courier New" 10 pt, or a fixed-pitch face with its metrics where it is missing.
void ZobrazText(const QString& caption, const QString& text, int width, int height, bool wordWrap,
                std::uint8_t scrollBars, bool fixedFont, bool readOnly);

/// Opens a document (a local path, absolute or relative to the working directory, or a web
/// address) with the desktop's default handler; true when the handler accepted it. An empty
/// document opens nothing and gives false. The desktop's opener takes no parameters, so a
/// non-empty parameters text is ignored. When the desktop cannot open it (no browser can be
/// started), the user is told with the address, also when that turns out only after the call.
bool OtevriDokument(const QString& document, const QString& parameters);
/// "major.minor" of the program's version, as set by the build.
QString VerzeProgramu();
/// count copies of character; a count of 0 or less gives the empty text.
QString OpakujZnak(QChar character, int count);
/// Fits text into width characters: a longer text is cut on the right, a shorter one padded with
/// spaces. alignment 0 left, 1 centre (an odd extra space goes right), 2 right; any other
/// alignment pads like 0. A negative width gives the empty text.
QString ZarovnejText(const QString& text, int width, std::uint8_t alignment);
/// The date as a Jet date literal, "#yyyy-mm-dd#"; the time of day is dropped. An invalid date
/// gives "##", which is not a valid date literal.
QString DatumSQL(const QDate& date);
QString DatumSQL(const QDateTime& dateTime);

/// Date picker: true, with the picked date stored in date, when the user confirmed with Ok a
/// date other than the one passed in. Ok stays disabled until a mouse click on the calendar.
/// The calendar holds a date without a time of day, so dates are compared as dates.
bool VyberDatum(QDate& date, const QString& caption);

/// The about box. An empty tiskovyModul leaves the print module's row out.
void ZobrazOProgramu(const QString& verzeProgramu, const QString& datumSestaveni, const QString& tiskovyModul,
                     const QString& licence);

/// Hands a URL to the desktop's default handler and tells whether it was taken. OtevriDokument
/// and the about box's home-page link go through it, so tests can see what would be opened
/// without starting a browser.
using OtviracDokumentu = std::function<bool(const QUrl&)>;
/// Installs opener; an empty one restores the desktop's (xdg-open, else QDesktopServices::openUrl).
/// Returns the previous opener.
OtviracDokumentu NastavOtviracDokumentu(OtviracDokumentu opener);
