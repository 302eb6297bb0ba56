/*
 * Binds the JetFile interface to JetFileReader, whose constructor does the reading.
 */
#include "JetFile.h"

#include "JetFileReader.h"

std::unique_ptr<JetFile> JetFile::open(const QString& path)
{
    return std::make_unique<JetFileReader>(path);
}
