/*
 * Hands out benchmark chapters by name, each read from the book folder or generated on the first
 * request and kept for the rest of the run. A generated one is also written to a temporary folder,
 * so that benchmarks reading from disk have a path for it too. The character count to expect comes
 * with a generated chapter and is otherwise counted once from the bytes.
 */
#include "bench/Chapters.h"

#include "bench/FloorTokenizer.h"
#include "bench/WordLikeChapter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>

namespace karnowex::bench {

namespace {

QString bookFolder() {
    const QString fromEnvironment = qEnvironmentVariable("KARNOWEX_BENCH_BOOK");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
#ifdef KARNOWEX_BENCH_BOOK_DIR
    return QStringLiteral(KARNOWEX_BENCH_BOOK_DIR);
#else
    return {};
#endif
}

GeneratedChapter generate(const QString& name) {
    if (name == u"PICTURES")
        return wordLikeChapter({});
    if (name == u"RIGHT_TABS")
        return wordLikeChapter({.rightTabLines = 15});
    if (name == u"LONG_TABLE")
        return longTableChapter(280);
    if (name == u"DOC_1")
        return wordLikeChapter({.bytes = 42'676, .tables = 1, .rowsPerTable = 6, .pictures = 0});
    if (name == u"DOC_2")
        return longTableChapter(300);
    if (name == u"DOC_19")
        return wordLikeChapter({.bytes = 4'135'631, .tables = 10, .pictures = 2});
    // DOC_3 and any name not listed above end here, with the generator's default shape.
    return wordLikeChapter({});
}

QTemporaryDir& generatedFolder() {
    // Made on first use; the folder and its files are removed when the program exits.
    static QTemporaryDir folder;
    return folder;
}

} // namespace

const Chapter& chapter(const QString& name) {
    static std::map<QString, std::unique_ptr<Chapter>> chapters;
    // A new name gets a null pointer here, which marks it as not made yet; entries are never
    // erased, so returned references stay valid.
    auto& slot = chapters[name];
    if (slot)
        return *slot;
    slot = std::make_unique<Chapter>();
    slot->name = name;
    const QString folder = bookFolder();
    QFile file(QDir(folder).filePath(name + QStringLiteral(".rtf")));
    // QDir takes an empty path as the current directory, so without the folder check a DOC_1.rtf
    // lying there would be read.
    if (name.startsWith(u"DOC_") && !folder.isEmpty() && file.open(QIODevice::ReadOnly)) {
        slot->path = file.fileName();
        slot->bytes = file.readAll();
        return *slot;
    }
    GeneratedChapter generated = generate(name);
    slot->bytes = generated.rtf;
    slot->expectedCharacters = generated.visibleCharacters;
    slot->generated = true;
    slot->path = generatedFolder().filePath(name + QStringLiteral(".rtf"));
    QFile out(slot->path);
    if (out.open(QIODevice::WriteOnly))
        out.write(slot->bytes);
    return *slot;
}

double expectedCharacters(const Chapter& chapter) {
    if (chapter.expectedCharacters)
        return static_cast<double>(chapter.expectedCharacters);
    static std::map<QString, double> counted;
    auto found = counted.find(chapter.name);
    if (found == counted.end()) {
        std::vector<uint8_t> pictures;
        const std::string_view bytes(chapter.bytes.constData(),
                                     static_cast<size_t>(chapter.bytes.size()));
        const auto characters = static_cast<double>(floorTokenize(bytes, pictures).textCharacters);
        found = counted.emplace(chapter.name, characters).first;
    }
    return found->second;
}

} // namespace karnowex::bench
