#pragma once

#include <QDate>
#include <QString>
#include <cstdint>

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
/// 4: Yes/No/Cancel, warning. The second button is the default. Any other kind: 0, no box.
int PolozDotaz(const QString& caption, const QString& text, std::uint8_t kind);

/// The generic error report: a stop-icon box under the application title with the error's text,
/// to which a full stop is added when its last character sorts after "." in byte order.
void ZobrazChybu(const QString& errorText);

/// Scroll-bar kinds of ZobrazText: 0 both, 1 horizontal, 2 none, 3 vertical, other: none.
void ZobrazText(const QString& caption, const QString& text, int width, int height, bool wordWrap,
                std::uint8_t scrollBars, bool fixedFont, bool readOnly);

bool OtevriDokument(const QString& document, const QString& parameters);
QString VerzeProgramu();
QString OpakujZnak(QChar character, int count);
/// alignment 0 left, 1 centre, 2 right.
QString ZarovnejText(const QString& text, int width, std::uint8_t alignment);
QString DatumSQL(const QDate& date);

/// Date picker: true, with the picked date stored in date, when the user confirmed with Ok a
/// date other than the one passed in.
bool VyberDatum(QDate& date, const QString& caption);

void ZobrazOProgramu(const QString& verzeProgramu, const QString& datumSestaveni, const QString& tiskovyModul,
                     const QString& licence);
