/*
 * Searches the book's chapters on background threads and reports matches through a signal. Indexer
 * threads take chapters from a shared order and publish their text under the mutex, while a single
 * searcher thread sleeps until there is a new query or more text for the current one. Every query
 * gets a generation number, and a change in that number makes the searcher abandon its scan and
 * keeps an outdated result from being emitted. The destructor stops and joins all the threads
 * before the members go away.
 */
#include "find/BookSearch.h"

#include "find/Matcher.h"
#include "platform/Environment.h"
#include "platform/Resources.h"

#include <QByteArrayView>
#include <algorithm>
#include <exception>
#include <numeric>
#include <string>

namespace karnowex::find {

namespace {

std::string documentName(int number) {
    return "DOC_" + std::to_string(number);
}

std::span<const std::byte> bytesOf(const platform::Environment& env, int number) {
    try {
        return platform::findResource(env, documentName(number), "FILE");
    } catch (const std::exception&) {
        // The viewer says so when the chapter is chosen; here it only has nothing to find.
        return {};
    }
}

// Enough threads that the largest chapter alone decides when the book is in, and few enough to
// leave the machine to its user.
int indexerCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when the count is unknown, which gives one thread here.
    // One core is left free otherwise: 3 cores give 2 threads, 8 give 7, cut to 4.
    return static_cast<int>(std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u));
}

} // namespace

BookSearch::BookSearch(const platform::Environment& env, QObject* parent)
    : QObject(parent), env_(env) {
    order_.resize(kChapters);
    std::iota(order_.begin(), order_.end(), 1);
    // One slot more than there are chapters, so that a chapter's number is its index; slot 0 stays
    // unused.
    std::vector<size_t> sizes(kChapters + 1);
    for (int n = 1; n <= kChapters; ++n)
        sizes[static_cast<size_t>(n)] = bytesOf(env_, n).size();
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        return sizes[static_cast<size_t>(a)] > sizes[static_cast<size_t>(b)];
    });
    // The threads read order_ without the lock, so it must be complete before the first one starts
    // and must not change afterwards.
    for (int i = indexerCount(); i > 0; --i)
        indexers_.emplace_back([this] { index(); });
    searcher_ = std::thread([this] { answerQueries(); });
}

BookSearch::~BookSearch() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        // A new generation makes a scan in progress stop at its next chapter, so the join below
        // need not wait for the whole book.
        ++generation_;
        latest_ = generation_;
    }
    wake_.notify_all();
    for (std::thread& indexer : indexers_)
        indexer.join();
    searcher_.join();
}

void BookSearch::search(const Query& query) {
    {
        const std::lock_guard lock(mutex_);
        query_ = query;
        latest_ = ++generation_;
    }
    wake_.notify_all();
}

std::shared_ptr<const ChapterText> BookSearch::chapter(int number) const {
    if (number < 1 || number > kChapters)
        return nullptr;
    const std::lock_guard lock(mutex_);
    return chapters_[static_cast<size_t>(number)];
}

void BookSearch::index() {
    for (;;) {
        // The atomic increment hands each position to one thread only. Positions 0 to 27 are
        // chapters; a thread that draws 28 or more is done.
        const int i = nextToIndex_++;
        if (i >= kChapters)
            return;
        {
            const std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        const int number = order_[static_cast<size_t>(i)];
        const std::span<const std::byte> bytes = bytesOf(env_, number);
        std::shared_ptr<const ChapterText> text;
        try {
            text = std::make_shared<const ChapterText>(
                makeChapterText(number, QByteArrayView(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<qsizetype>(bytes.size()))));
        } catch (const std::exception&) {
            // Out of memory: the chapter stays unsearched rather than the program going down.
        }
        {
            const std::lock_guard lock(mutex_);
            chapters_[static_cast<size_t>(number)] = text;
            // A chapter that failed is counted too, with a null text; otherwise the count would
            // never reach kChapters and no answer to a real query would be complete.
            ++indexedCount_;
        }
        wake_.notify_all();
    }
}

void BookSearch::answerQueries() {
    quint64 lastAnswered = 0;
    int answeredWith = -1; // how many chapters were indexed for the last answer
    for (;;) {
        Query query;
        quint64 generation = 0;
        std::array<std::shared_ptr<const ChapterText>, kChapters + 1> chapters;
        int indexed = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] {
                return stopping_ || generation_ != lastAnswered ||
                       (indexedCount_ != answeredWith && !query_.isEmpty());
            });
            if (stopping_)
                return;
            query = query_;
            generation = generation_;
            // Copies the pointers, not the texts, so the scan below runs without the lock and
            // indexers can go on publishing.
            chapters = chapters_;
            indexed = indexedCount_;
        }
        auto matches = std::make_shared<BookMatches>();
        matches->query = query;
        matches->complete = indexed == kChapters || query.isEmpty();
        bool superseded = false;
        for (int n = 1; n <= kChapters && !superseded; ++n) {
            if (latest_ != generation) {
                superseded = true;
                break;
            }
            if (!chapters[static_cast<size_t>(n)] || query.isEmpty())
                continue;
            auto& starts = matches->starts[static_cast<size_t>(n)];
            const ChapterText& text = *chapters[static_cast<size_t>(n)];
            try {
                starts = findAll(text.folded.text, query, [&](qint32 i) {
                    return text.plain[text.folded.origin[static_cast<size_t>(i)]];
                });
            } catch (const std::exception&) {
                starts.clear();
            }
            matches->total += static_cast<qint64>(starts.size());
            matches->chapters += starts.empty() ? 0 : 1;
        }
        // Recorded for an abandoned scan as well: generation_ has moved on by then, so the wait
        // ends at once and takes the newer query.
        lastAnswered = generation;
        answeredWith = indexed;
        if (superseded)
            continue;
        std::shared_ptr<const BookMatches> result = std::move(matches);
        QMetaObject::invokeMethod(
            this,
            [this, result, generation] {
                // Checked again on this object's thread, since a newer search may have come while
                // the call was queued.
                if (latest_ == generation)
                    emit answered(result);
            },
            Qt::QueuedConnection);
    }
}

} // namespace karnowex::find
