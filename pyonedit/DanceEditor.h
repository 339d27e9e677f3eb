#pragma once

#include <QObject>
#include <QUndoStack>

#include "DanceFile.h"

namespace pyonedit {

// A run of neighbouring entries of the dance: the strip's selection.
struct Span {
    int first = 0;
    int count = 0;
    bool operator==(const Span&) const = default;
};

// The dance being edited and every change to it, each one undoable. An operation that
// would leave more than 1001 entries, or names a pose outside 0..19 or entries that are
// not there, is refused (answers false) and changes nothing.
class DanceEditor : public QObject {
    Q_OBJECT
  public:
    explicit DanceEditor(QObject* parent = nullptr);

    const DanceDocument& document() const { return doc_; }
    QUndoStack& undoStack() { return undo_; }
    // The selection each change (or its undo) leaves behind, for the strip to show.
    Span selection() const { return selection_; }

    // A document read from a file or a new one: the history starts afresh.
    void reset(const DanceDocument& document, bool modified = false);
    void markSaved() { undo_.setClean(); }

    bool add(int pose);             // at the end
    bool insert(int at, int pose);  // before entry `at`
    bool remove(Span span);
    bool duplicate(Span span);          // a copy right after it
    bool move(Span span, int by);       // left (negative) or right
    bool repeat(Span span, int times);  // the span `times` times in a row
    bool setPose(Span span, int pose);  // every entry of the span shows `pose`

    void setAuthor(const QString& text);
    void setRights(const QString& text);
    void setRemarks(const QString& text);
    void setPicture(const QByteArray& name);

  signals:
    void posesChanged();
    void headerChanged();

  private:
    friend class ReplaceEntries;
    friend class ChangeHeader;
    bool replace(int at, int removeCount, const QList<int16_t>& insert, Span before, Span after,
                 const QString& text);
    bool validSpan(Span span) const;

    DanceDocument doc_;
    QUndoStack undo_;
    Span selection_;
};

}  // namespace pyonedit
