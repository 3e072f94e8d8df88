/*
 * Turns a printer byte stream back into a picture and the feed and cut values. decode makes two
 * passes: the first walks the commands through Reader, keeping each band's header in the job and
 * its pixel bytes in a parallel list; the second sizes an image to hold the bands and draws them
 * one under another. Reader throws when the stream breaks the expected form, so no half-read job
 * is returned.
 */
#include "support/escpos_decoder.h"

namespace tillora::test {

namespace {

class Reader {
public:
    explicit Reader(const QByteArray& bytes) : bytes_(bytes) {}
    bool atEnd() const { return at_ >= bytes_.size(); }
    int offset() const { return static_cast<int>(at_); }
    int next()
    {
        if (atEnd())
            fail("the job ends in the middle of a command");
        // Unsigned, so bytes from 128 up don't turn negative.
        return static_cast<unsigned char>(bytes_[at_++]);
    }
    void expect(int byte, const char* what)
    {
        if (next() != byte)
            fail(what);
    }
    QByteArray take(qsizetype count)
    {
        if (bytes_.size() - at_ < count)
            fail("a band is shorter than its header says");
        QByteArray part = bytes_.mid(at_, count);
        at_ += count;
        return part;
    }
    [[noreturn]] void fail(const char* what) const
    {
        throw EscPosFormatError(std::string(what) + " at byte " + std::to_string(at_));
    }

private:
    // Held by reference: the byte array has to outlive the reader.
    const QByteArray& bytes_;
    qsizetype at_ = 0;
};

}  // namespace

EscPosJob EscPosJob::decode(const QByteArray& bytes)
{
    Reader reader(bytes);
    reader.expect(27, "the job does not start with ESC @");
    reader.expect(64, "the job does not start with ESC @");
    EscPosJob job;
    std::vector<QByteArray> pixels;
    while (!reader.atEnd()) {
        const int start = reader.offset();
        const int command = reader.next();
        if (command == 29) {
            const int kind = reader.next();
            if (kind == 118) {
                reader.expect(48, "GS v is not followed by 0");
                reader.expect(0, "GS v 0 is not in normal density");
                const int xL = reader.next(), xH = reader.next(), yL = reader.next(), yH = reader.next();
                // Both sizes are sent low byte first: xL 72 and xH 0 give 72 bytes, or 576 dots,
                // per row.
                Band band{xL + 256 * xH, yL + 256 * yH, start};
                pixels.push_back(reader.take(static_cast<qsizetype>(band.bytesPerRow) * band.rows));
                job.bands.push_back(band);
            } else if (kind == 86) {
                job.cutMode = reader.next();
            } else {
                reader.fail("an unknown GS command");
            }
        } else if (command == 27) {
            reader.expect(100, "an unknown ESC command");
            job.feedLines = reader.next();
        } else {
            reader.fail("a byte outside any command");
        }
    }
    int width = 0, height = 0;
    for (const auto& band : job.bands) {
        width = std::max(width, band.bytesPerRow * 8);
        height += band.rows;
    }
    // At least one dot each way, as a job without bands would otherwise give a null image.
    job.image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    job.image.fill(Qt::white);
    int top = 0;
    for (std::size_t b = 0; b < job.bands.size(); ++b) {
        const auto& band = job.bands[b];
        for (int row = 0; row < band.rows; ++row) {
            for (int column = 0; column < band.bytesPerRow * 8; ++column) {
                const auto byte = static_cast<unsigned char>(pixels[b][row * band.bytesPerRow + column / 8]);
                // The highest bit is the leftmost dot: column 10 is in byte 1 of its row, under
                // mask 0x20.
                if (byte & (0x80 >> (column % 8)))
                    job.image.setPixel(column, top + row, qRgb(0, 0, 0));
            }
        }
        top += band.rows;
    }
    return job;
}

}  // namespace tillora::test
