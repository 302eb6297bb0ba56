#pragma once

#include <QString>

/// One print module library, loaded from exactly the file given and unloaded when the object is
/// destroyed (also when a call into it raises). Once loaded, the module reads the time from the
/// application's Clock.
///
/// The file is opened by its absolute path, never looked up along the library search path, so no
/// other library of the same name can be slipped in through LD_LIBRARY_PATH or the current
/// directory.
class TiskovyModul
{
public:
    explicit TiskovyModul(const QString& path);
    ~TiskovyModul();
    TiskovyModul(const TiskovyModul&) = delete;
    TiskovyModul& operator=(const TiskovyModul&) = delete;

    bool isLoaded() const { return m_handle != nullptr; }
    /// The entry point of that name, or nullptr when the library has none.
    void* resolve(const char* name) const;
    /// The loader's explanation when loading failed (not shown to the user).
    const QString& loadError() const { return m_loadError; }

    template <typename Function> Function entry(const char* name) const
    {
        return reinterpret_cast<Function>(resolve(name));
    }

private:
    void* m_handle = nullptr;
    QString m_loadError;
};
