#pragma once

class QTextDocument;

// What a built document holds, counted the way a reader of the statistics thinks of it.
struct DocumentStats {
    long long paragraphs = 0; // text blocks, inside tables or not
    long long tables = 0;     // every QTextTable, nested ones and the pieces of long ones
    long long cells = 0;      // table cells after merging
    long long pictures = 0;   // images, placeholders for metafiles included
    long long characters = 0; // QTextDocument::characterCount()
};

DocumentStats countDocument(const QTextDocument& document);
