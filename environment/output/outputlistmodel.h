// The lines of one output view: text and image per line, appended in batches.
#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <deque>
#include <string>
#include <vector>

class COutputListModel : public QAbstractListModel
{
    Q_OBJECT
  public:
    struct Line {
        std::string text;
        int image = -1; // -1: no image of its own (the list shows image 0)
    };

    explicit COutputListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The images shown beside the lines; without any, no line shows an image.
    void SetImages(std::vector<QIcon> images);
    bool HasImages() const { return !m_images.empty(); }

    // Appends the lines as one insertion, so a view lays out once per batch.
    void Append(std::vector<Line>& batch);
    void Clear();
    // Nothing for a row outside the list.
    void SetImage(int row, int image);
    // Removes the first count lines as one removal.
    void RemoveFront(int count);
    // Gives a line another text and image.
    void Replace(int row, Line line);

    const Line& At(int row) const { return m_lines[static_cast<size_t>(row)]; }

    // The most characters a line shows. Painting and measuring a line cost its whole length: a
    // line of megabytes (a hit in a generated or packed file) would hold the window for seconds
    // at every repaint. The line keeps its whole text for the callers.
    static constexpr size_t MOST_SHOWN_CHARACTERS = 32768;
    // The part of the text that a line shows.
    static QString ShownText(const std::string& text);

  private:
    // A deque never moves the lines it holds: appending to half a million lines costs only the
    // batch, where a vector would now and then copy them all at once.
    std::deque<Line> m_lines;
    std::vector<QIcon> m_images;
};
