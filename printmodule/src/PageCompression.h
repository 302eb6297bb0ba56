#pragma once

#include "ContentDeflater.h"

#include <QByteArray>
#include <vector>

/// Compresses the contents of a report's pages a batch of pages at a time.
///
/// Batches are compressed one after another in the order handed over, every page by the one
/// ContentDeflater.
class PageCompression
{
public:
    struct Page
    {
        std::vector<char> content;
        QByteArray packed; ///< empty when memory ran out
        int contentObject = 0;
        int pageObject = 0;
    };

    /// Gives back the batch handed over before (if any) compressed, and takes next.
    std::vector<Page> exchange(std::vector<Page> next);
    /// Gives back the batch handed over before (if any) and last, both compressed, in that order.
    std::vector<Page> finish(std::vector<Page> last);

private:
    static void compress(ContentDeflater& deflater, std::vector<Page>& batch);

    ContentDeflater m_deflater;
    std::vector<Page> m_batch;
};
