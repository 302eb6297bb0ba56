#include "PageCompression.h"

#include <utility>

void PageCompression::compress(ContentDeflater& deflater, std::vector<Page>& batch)
{
    for (Page& page : batch)
        page.packed = deflater.compress(QByteArrayView(page.content.data(), qsizetype(page.content.size())));
}

std::vector<PageCompression::Page> PageCompression::exchange(std::vector<Page> next)
{
    std::vector<Page> done = std::move(m_batch);
    compress(m_deflater, next);
    m_batch = std::move(next);
    return done;
}

std::vector<PageCompression::Page> PageCompression::finish(std::vector<Page> last)
{
    std::vector<Page> done = exchange({});
    compress(m_deflater, last);
    done.insert(done.end(), std::make_move_iterator(last.begin()), std::make_move_iterator(last.end()));
    return done;
}
