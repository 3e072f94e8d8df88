#pragma once

#include <stdexcept>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tillora::test {

class EscPosFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One raster job read back: ESC @ first, GS v 0 bands, then ESC d n and
// GS V m; anything else in the stream is an error.
struct EscPosJob {
    struct Band {
        int bytesPerRow = 0;
        int rows = 0;
        int offset = 0;  // where its header starts in the job
    };
    std::vector<Band> bands;
    int feedLines = -1;  // ESC d n
    int cutMode = -1;    // GS V m
    QImage image;        // the bands stacked, one bit per dot: black dots black

    // Throws EscPosFormatError naming the offset of the first byte it can't read.
    static EscPosJob decode(const QByteArray& bytes);
};

}  // namespace tillora::test
