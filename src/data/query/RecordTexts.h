#pragma once

#include <QStringView>
#include <functional>
#include <span>

/// Which text of a value a walk over many records reads: the field value text of the export
/// writers, or the text a data-bound edit shows (see ValueText.h).
enum class TextForm { Value, Display };

/// Sees one record of such a walk: texts[i] is the text of the i-th field asked for, valid during
/// the call only (the memory is reused for the next record). False stops the walk.
using RecordTextVisitor = std::function<bool(int row, std::span<const QStringView> texts)>;
