#pragma once

#include "find/ChapterText.h"
#include "find/Matcher.h"

#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace karnowex::platform {
struct Environment;
}

namespace karnowex::find {

inline constexpr int kChapters = 28;

// Where one query occurs in the book, by chapter.
struct BookMatches {
    Query query;
    // Indexed by the chapter's number (1 for "DOC_1"): the folded offset of each match.
    std::array<std::vector<qint32>, kChapters + 1> starts;
    qint64 total = 0;
    int chapters = 0;     // how many chapters have a match
    bool complete = true; // false while some chapters are not indexed yet: more may come
};

// The book's searchable text and the searching of it, both away from the UI thread. At
// construction a few threads read the embedded chapters, largest first, through the viewer's
// reader; queries are answered on one more thread as soon as they come, over the chapters read
// so far, and once more when the rest is in. The newest query wins: an answer to an older one is
// dropped unsent.
class BookSearch : public QObject {
    Q_OBJECT

public:
    // `env` gives the embedded chapters and must outlive this.
    explicit BookSearch(const platform::Environment& env, QObject* parent = nullptr);
    ~BookSearch() override;

    // Searches for a query; `answered` follows on the UI thread.
    void search(const Query& query);

    // A chapter's text, once indexed; null before (or when it has none).
    std::shared_ptr<const ChapterText> chapter(int number) const;

signals:
    void answered(std::shared_ptr<const BookMatches> matches);

private:
    void index();
    void answerQueries();

    const platform::Environment& env_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::array<std::shared_ptr<const ChapterText>, kChapters + 1> chapters_;
    int indexedCount_ = 0;
    std::vector<int> order_; // chapters by size, largest first
    std::atomic<int> nextToIndex_{0};
    Query query_;
    quint64 generation_ = 0; // of query_
    bool stopping_ = false;
    std::atomic<quint64> latest_{0};
    std::vector<std::thread> indexers_;
    std::thread searcher_;
};

} // namespace karnowex::find
