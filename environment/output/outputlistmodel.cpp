// The lines of one output view.
#include "outputlistmodel.h"

#include <algorithm>

#include <iterator>

// Serves the lines of an output view to Qt as a flat list. Lines enter in batches at the end and
// leave from the front or all at once, so a line's row shrinks by the number removed before it;
// COutputView adds that offset back in its own indexes. Changes to the lines are bracketed or
// followed by the matching model signal, which keeps the attached view in step with the deque.
COutputListModel::COutputListModel(QObject* parent) : QAbstractListModel(parent) {}

int COutputListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant COutputListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Line& line = At(index.row());
    if (role == Qt::DisplayRole)
        return ShownText(line.text);
    if (role == Qt::DecorationRole && !m_images.empty()) {
        // A line without an image of its own shows image 0, which is empty.
        const int image = line.image >= 0 ? line.image : 0;
        // An image number past the end of the set falls back to image 0 as well.
        if (image < static_cast<int>(m_images.size()))
            return m_images[static_cast<size_t>(image)];
        return m_images.front();
    }
    return {};
}

QString COutputListModel::ShownText(const std::string& text)
{
    size_t end = text.size();
    // A text has no more characters than bytes, so a short one needs no count. 20000 two-byte
    // letters take 40000 bytes: the loop runs, finds no cut, and end stays at the full size.
    if (end > MOST_SHOWN_CHARACTERS) {
        // Cut before the first byte of the first character too many (UTF-8 continuation bytes
        // are 10xxxxxx), never inside a character.
        size_t characters = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                continue;
            if (++characters > MOST_SHOWN_CHARACTERS) {
                end = i;
                break;
            }
        }
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(end));
}

void COutputListModel::SetImages(std::vector<QIcon> images)
{
    m_images = std::move(images);
    if (!m_lines.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole});
}

void COutputListModel::Append(std::vector<Line>& batch)
{
    if (batch.empty())
        return;
    const int first = rowCount();
    // Qt takes the last row inclusively: 3 lines added to 10 become rows 10 to 12.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(batch.size()) - 1);
    m_lines.insert(m_lines.end(), std::make_move_iterator(batch.begin()),
                   std::make_move_iterator(batch.end()));
    endInsertRows();
    batch.clear();
}

void COutputListModel::Clear()
{
    if (m_lines.empty())
        return;
    beginResetModel();
    m_lines.clear();
    m_lines.shrink_to_fit();
    endResetModel();
}

void COutputListModel::SetImage(int row, int image)
{
    if (row < 0 || row >= rowCount() || m_lines[static_cast<size_t>(row)].image == image)
        return;
    m_lines[static_cast<size_t>(row)].image = image;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::DecorationRole});
}

void COutputListModel::RemoveFront(int count)
{
    count = std::min(count, rowCount());
    if (count <= 0)
        return;
    // count is now at least 1 and at most the number of rows, so the erase stays inside the deque.
    beginRemoveRows(QModelIndex(), 0, count - 1);
    m_lines.erase(m_lines.begin(), m_lines.begin() + count);
    endRemoveRows();
}

void COutputListModel::Replace(int row, Line line)
{
    if (row < 0 || row >= rowCount())
        return;
    m_lines[static_cast<size_t>(row)] = std::move(line);
    const QModelIndex changed = index(row);
    // Without a list of roles the signal covers them all, as text and image may both differ.
    emit dataChanged(changed, changed);
}
