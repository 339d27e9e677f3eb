/*
 * Edits a dance through an undo stack: public operations check their arguments, work out which
 * entries to replace and which selection to leave, and push a command. Changes to the entries all
 * go through replace and ReplaceEntries, while header fields use ChangeHeader. Pushing a command
 * runs its redo at once, and that is where the document changes and the signal is sent. Commands
 * refer to entries by index, so they fit only the document state they were made for, and reset
 * therefore drops them all.
 */
#include "DanceEditor.h"

#include <QUndoCommand>
#include <QVariant>

namespace pyonedit {

// One change to the entries: `removed` at `at` replaced by `inserted`.
class ReplaceEntries : public QUndoCommand {
  public:
    // Changes nothing itself. `removed` must be exactly the entries now at `at`, since undo puts
    // them back as given.
    ReplaceEntries(DanceEditor& editor, int at, QList<int16_t> removed, QList<int16_t> inserted,
                   Span before, Span after, const QString& text)
        : QUndoCommand(text),
          editor_(editor),
          at_(at),
          removed_(std::move(removed)),
          inserted_(std::move(inserted)),
          before_(before),
          after_(after) {}

    void redo() override { apply(removed_.size(), inserted_, after_); }
    void undo() override { apply(inserted_.size(), removed_, before_); }

  private:
    // Redo and undo are the same step with the lists exchanged: drop as many entries as the other
    // side put in, then insert this side's. The selection is set before the signal, so a slot that
    // reads selection() gets the one that fits the new entries.
    void apply(qsizetype drop, const QList<int16_t>& put, Span selection) {
        QList<int16_t>& poses = editor_.doc_.poses;
        poses.remove(at_, drop);
        for (qsizetype i = 0; i < put.size(); ++i) poses.insert(at_ + i, put[i]);
        editor_.selection_ = selection;
        emit editor_.posesChanged();
    }

    DanceEditor& editor_;
    int at_;
    QList<int16_t> removed_, inserted_;
    Span before_, after_;
};

// One header text or the picture name; typing into one field merges into one step.
class ChangeHeader : public QUndoCommand {
  public:
    enum Field { Author, Rights, Remarks, Picture };
    // `before_` is read from the document here, ahead of the redo that push runs. read() needs
    // editor_ and field_, so those two must stay declared before `before_`.
    ChangeHeader(DanceEditor& editor, Field field, QVariant value, const QString& text)
        : QUndoCommand(text),
          editor_(editor),
          field_(field),
          after_(std::move(value)),
          before_(read()) {}

    // Each field has its own id, 1000 for Author up to 1003 for Picture, so steps on different
    // fields stay apart. ReplaceEntries keeps the default of -1, which never merges.
    int id() const override { return 1000 + field_; }
    bool mergeWith(const QUndoCommand* other) override {
        if (other->id() != id()) return false;
        // Only the later value is taken over and before_ stays: typing "a" and then "ab" into an
        // empty field leaves one step, whose undo goes straight back to empty. The cast relies on
        // equal ids meaning the same class.
        after_ = static_cast<const ChangeHeader*>(other)->after_;
        return true;
    }
    void redo() override { write(after_); }
    void undo() override { write(before_); }

  private:
    QVariant read() const {
        const DanceDocument& d = editor_.doc_;
        switch (field_) {
            case Author:
                return d.author;
            case Rights:
                return d.rights;
            case Remarks:
                return d.remarks;
            case Picture:
                return d.picture;
        }
        return {};
    }
    void write(const QVariant& v) {
        DanceDocument& d = editor_.doc_;
        switch (field_) {
            case Author:
                d.author = v.toString();
                break;
            case Rights:
                d.rights = v.toString();
                break;
            case Remarks:
                d.remarks = v.toString();
                break;
            case Picture:
                d.picture = v.toByteArray();
                break;
        }
        emit editor_.headerChanged();
    }

    DanceEditor& editor_;
    Field field_;
    QVariant after_, before_;
};

DanceEditor::DanceEditor(QObject* parent) : QObject(parent) {}

void DanceEditor::reset(const DanceDocument& document, bool modified) {
    // Cleared before the document is exchanged, because the old commands hold positions in the old
    // entries. Clearing also marks the stack clean, so resetClean has to come after it.
    undo_.clear();
    doc_ = document;
    selection_ = {};
    // A mended file differs from what is on disk until it is saved.
    if (modified) undo_.resetClean();
    emit headerChanged();
    emit posesChanged();
}

bool DanceEditor::validSpan(Span s) const {
    // An empty span is refused, so operations on a span do nothing when no entry is selected.
    return s.count > 0 && s.first >= 0 && s.first + s.count <= doc_.poses.size();
}

bool DanceEditor::replace(int at, int removeCount, const QList<int16_t>& insert, Span before,
                          Span after, const QString& text) {
    // Only the final length is tested, so a full dance of 1001 can still have three entries
    // replaced by three. The position is not checked here; callers must have done that.
    if (doc_.poses.size() - removeCount + insert.size() > kMaxPoses) return false;
    undo_.push(new ReplaceEntries(*this, at, doc_.poses.mid(at, removeCount), insert, before, after,
                                  text));
    return true;
}

static bool ValidPose(int pose) { return pose >= 0 && pose < kPoseCount; }

bool DanceEditor::add(int pose) { return insert(int(doc_.poses.size()), pose); }

bool DanceEditor::insert(int at, int pose) {
    // `at` may equal the number of entries, which appends; add uses this. The pose is checked
    // before it is narrowed to 16 bits.
    if (!ValidPose(pose) || at < 0 || at > doc_.poses.size()) return false;
    return replace(at, 0, {int16_t(pose)}, {}, {at, 1}, tr("ポーズの挿入"));
}

bool DanceEditor::remove(Span s) {
    if (!validSpan(s)) return false;
    const int left = int(doc_.poses.size()) - s.count;
    // Selects the entry that moved up into the gap, or the last one when the end was cut off:
    // removing {7, 3} from 10 entries leaves 7 and selects {6, 1}.
    const Span after = left == 0 ? Span{} : Span{std::min(s.first, left - 1), 1};
    return replace(s.first, s.count, {}, s, after, tr("削除"));
}

bool DanceEditor::duplicate(Span s) {
    if (!validSpan(s)) return false;
    return replace(s.first + s.count, 0, doc_.poses.mid(s.first, s.count), s,
                   {s.first + s.count, s.count}, tr("複製"));
}

bool DanceEditor::move(Span s, int by) {
    if (!validSpan(s) || by == 0) return false;
    const int to = s.first + by;
    if (to < 0 || to + s.count > doc_.poses.size()) return false;
    // The entries between the old and the new place swap sides with the span.
    const int lo = std::min(s.first, to), hi = std::max(s.first, to) + s.count;
    QList<int16_t> moved = doc_.poses.mid(lo, hi - lo);
    QList<int16_t> span = doc_.poses.mid(s.first, s.count);
    QList<int16_t> others = moved;
    others.remove(s.first - lo, s.count);
    QList<int16_t> result = by < 0 ? span + others : others + span;
    return replace(lo, hi - lo, result, s, {to, s.count}, tr("移動"));
}

bool DanceEditor::repeat(Span s, int times) {
    if (!validSpan(s) || times < 1 || times > kMaxPoses) return false;
    // Once is what is there already, so this succeeds without adding an undo step.
    if (times == 1) return true;
    const QList<int16_t> span = doc_.poses.mid(s.first, s.count);
    QList<int16_t> copies;
    // Starts at 1 because the span itself is the first of the `times`. Span {0, 4} three times
    // inserts 8 entries at 4 and selects {0, 12}.
    for (int i = 1; i < times; ++i) copies += span;
    return replace(s.first + s.count, 0, copies, s, {s.first, s.count * times},
                   tr("%1回くり返し").arg(times));
}

bool DanceEditor::setPose(Span s, int pose) {
    if (!validSpan(s) || !ValidPose(pose)) return false;
    return replace(s.first, s.count, QList<int16_t>(s.count, int16_t(pose)), s, s,
                   tr("ポーズの変更"));
}

void DanceEditor::setAuthor(const QString& text) {
    // An unchanged text pushes nothing, so it neither adds a step nor makes a saved dance count as
    // modified.
    if (text != doc_.author)
        undo_.push(new ChangeHeader(*this, ChangeHeader::Author, text, tr("作成者氏名")));
}
void DanceEditor::setRights(const QString& text) {
    if (text != doc_.rights)
        undo_.push(new ChangeHeader(*this, ChangeHeader::Rights, text, tr("著作権")));
}
void DanceEditor::setRemarks(const QString& text) {
    if (text != doc_.remarks)
        undo_.push(new ChangeHeader(*this, ChangeHeader::Remarks, text, tr("備考")));
}
void DanceEditor::setPicture(const QByteArray& name) {
    // The name stays raw bytes all the way through the QVariant and is never decoded to text.
    if (name != doc_.picture)
        undo_.push(new ChangeHeader(*this, ChangeHeader::Picture, name, tr("絵のファイル")));
}

}  // namespace pyonedit
