#pragma once

class QTextDocument;

// What a built document holds, counted the way a reader of the statistics thinks of it.
struct DocumentStats {
    long long paragraphs = 0; // text blocks, inside tables or not
    long long tables = 0;     // every QTextTable, nested ones and the pieces of long ones
    long long cells = 0;      // table cells after merging
    long long pictures = 0;   // images, frames for pictures not shown included
    long long characters = 0; // QTextDocument::characterCount()
    // Windows metafiles played (in a PictureDocument, which draws them all to count them), and
    // those that could not be and show as frames.
    long long metafilesDrawn = 0;
    long long metafilesFailed = 0;
    double metafileMs = 0; // the time that drawing them took
};

DocumentStats countDocument(QTextDocument& document);
