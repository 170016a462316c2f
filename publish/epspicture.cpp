/*
 * Wraps PNG and JPEG bytes in an EPS that PostScript can decode by itself, and builds the argument
 * lists for handing PDF and EPS files to Ghostscript. FromImage picks a reader by the leading
 * bytes. The PNG reader decodes the picture and deflates it again as plain 8-bit grey or RGB,
 * while the JPEG reader keeps the file as it is and takes just its size, resolution and colour
 * count. Both fill a Raster, which eps() turns into text with the data in ASCII85. Problem runs
 * the same conversion in advance to learn whether it would succeed.
 */
#include "publish/epspicture.h"

#include "util/safewrite.h"
#include "util/texts.h"

#include <QFileInfo>

#include <cmath>

namespace {

// Big-endian, as PNG stores its numbers. The cast to uchar keeps bytes above 127 from being
// sign-extended; the caller has to make sure that four bytes are there.
quint32 be32(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | u[3];
}

int be16(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return u[0] << 8 | u[1];
}

QString suffixOf(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

bool isPngSuffix(const QString &suffix)
{
    return suffix == QLatin1String("png");
}

bool isJpegSuffix(const QString &suffix)
{
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

// Pixels past this are refused: the decoded picture is held in memory twice.
constexpr qint64 MaxPixels = 40'000'000;

// What a picture gives the EPS: its size in pixels and points, the colour space and
// the (filtered) data PostScript decodes.
struct Raster {
    int width = 0;
    int height = 0;
    double dpiX = 0; // 0: unknown, one pixel is one point
    double dpiY = 0;
    // 1 for grey, 3 for RGB, 4 for CMYK; eps() takes any value other than 1 and 3 as CMYK, so the
    // readers must let no other count through.
    int components = 0;
    bool invertedCmyk = false; // Adobe's CMYK JPEG stores the inks inverted
    QByteArray filter;          // "/FlateDecode" or "/DCTDecode"
    // Must match filter: a bare zlib stream for FlateDecode, the complete JPEG file for DCTDecode.
    QByteArray data;
};

// ASCII85 in lines that begin with a blank, so that no line of the data begins with
// "%" (a DSC comment to dvips and the readers of the PostScript).
QByteArray ascii85(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() * 5 / 4 + data.size() / 60 + 16);
    // Counts the digits of the current line without its leading blank; at 0 the next digit first
    // opens a new line.
    int column = 0;
    const auto put = [&](char c) {
        if (column == 0)
            out += ' ';
        out += c;
        if (++column == 72) {
            out += '\n';
            column = 0;
        }
    };
    const auto *u = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; i += 4) {
        // Less than 4 only in the last group, which is filled up with zero bytes for the
        // arithmetic.
        const int count = int(qMin<qsizetype>(4, n - i));
        quint32 group = 0;
        for (int k = 0; k < 4; ++k)
            group = group << 8 | (k < count ? u[i + k] : 0);
        // The short form "z" stands for four zero bytes, so a shorter last group of zeros has to
        // be written out in digits or the decoder would give too many bytes.
        if (count == 4 && group == 0) {
            put('z');
            continue;
        }
        char digits[5];
        // The remainders come lowest digit first, so the array is filled from its end.
        for (int k = 4; k >= 0; --k) {
            digits[k] = char('!' + group % 85);
            group /= 85;
        }
        // count bytes need count + 1 digits. The single byte 0x41 gives the group 0x41000000,
        // whose first two digits are 20 and 75, written as "5l"; the other three are dropped.
        for (int k = 0; k <= count; ++k)
            put(digits[k]);
    }
    out += "~>\n";
    return out;
}

// Fixed notation with three decimals, so a very large or small value never appears with an
// exponent.
QByteArray number(double v)
{
    return QByteArray::number(v, 'f', 3);
}

QByteArray eps(const Raster &r, int languageLevel)
{
    // A point is 1/72 inch: 300 pixels at 150 dpi become 144 points. Each axis is converted by
    // itself, so pixels that are not square keep their shape.
    const double w = r.dpiX > 0 ? r.width * 72.0 / r.dpiX : r.width;
    const double h = r.dpiY > 0 ? r.height * 72.0 / r.dpiY : r.height;
    const QByteArray space = r.components == 1 ? "/DeviceGray" : r.components == 3 ? "/DeviceRGB" : "/DeviceCMYK";
    // One pair per component, mapping the sample range to ink or light; "1 0" turns the range
    // round and so undoes the inverted inks.
    QByteArray decode;
    for (int c = 0; c < r.components; ++c)
        decode += r.invertedCmyk ? " 1 0" : " 0 1";
    // The integer box is rounded up so that it encloses the whole picture, and is at least 1 so
    // that a tiny picture at a high resolution does not get an empty one. The exact size follows
    // in the HiResBoundingBox.
    QByteArray out = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Zettora\n%%BoundingBox: 0 0 "
        + QByteArray::number(qMax(1, int(std::ceil(w)))) + ' ' + QByteArray::number(qMax(1, int(std::ceil(h))))
        + "\n%%HiResBoundingBox: 0 0 " + number(w) + ' ' + number(h) + "\n%%LanguageLevel: "
        + QByteArray::number(languageLevel) + "\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n";
    // The procedure is read whole before it runs, so the data that follows it are the
    // next thing currentfile gives; flushfile reads them up to their end mark.
    out += "save\n/RawData currentfile /ASCII85Decode filter def\n/Data RawData << >> " + r.filter
        + " filter def\n" + number(w) + ' ' + number(h) + " scale\n" + space + " setcolorspace\n"
        + "{ << /ImageType 1 /Width " + QByteArray::number(r.width) + " /Height " + QByteArray::number(r.height)
        + " /BitsPerComponent 8 /Decode [" + decode + " ] /ImageMatrix [" + QByteArray::number(r.width) + " 0 0 -"
        + QByteArray::number(r.height) + " 0 " + QByteArray::number(r.height)
        + "] /DataSource Data >> image\n  Data closefile RawData flushfile showpage restore } exec\n";
    // Has to follow the "exec" line directly, since the decoding filter starts reading at the
    // current position of the file.
    out += ascii85(r.data);
    out += "%%EOF\n";
    return out;
}

// ---- JPEG: only the frame header is read; PostScript decodes the rest.

bool readJpeg(const QByteArray &data, Raster &r, QString *why)
{
    const qsizetype n = data.size();
    if (n < 4 || uchar(data[0]) != 0xFF || uchar(data[1]) != 0xD8) {
        *why = Texts::PictureNotReadable;
        return false;
    }
    qsizetype at = 2;
    bool adobe = false;
    // Four bytes cover a marker and its length field, so both can be read without a further check.
    while (at + 4 <= n) {
        if (uchar(data[at]) != 0xFF) {
            *why = Texts::PictureNotReadable;
            return false;
        }
        const uchar marker = uchar(data[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // These markers stand alone, without a length field; reading one would take the following
        // bytes for a length and lose the segment borders.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker, hence the minimum of 2 here and
        // the step of 2 + length at the end of the loop.
        const int length = be16(data.constData() + at + 2);
        if (length < 2 || at + 2 + length > n)
            break;
        const char *segment = data.constData() + at + 4;
        const int size = length - 2;
        // Five bytes are compared because the identifier includes its closing zero; the units byte
        // and the two densities then lie at offsets 7, 8 and 10.
        if (marker == 0xE0 && size >= 12 && QByteArray(segment, 5) == QByteArray("JFIF", 5)) {
            const int units = uchar(segment[7]);
            const int x = be16(segment + 8);
            const int y = be16(segment + 10);
            // 1: dots per inch, 2: per centimetre; 0 is an aspect ratio only.
            if ((units == 1 || units == 2) && x > 0 && y > 0) {
                // 2.54 cm make an inch, so 118 dots per centimetre give 299.72 dpi.
                r.dpiX = units == 1 ? x : x * 2.54;
                r.dpiY = units == 1 ? y : y * 2.54;
            }
        } else if (marker == 0xEE && size >= 5 && QByteArray(segment, 5) == "Adobe") {
            // The range C0 to CF holds the frame headers except for C4, C8 and CC, which mark
            // Huffman tables, a reserved extension and arithmetic coding conditions.
            adobe = true;
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // Baseline, extended and progressive Huffman frames are what the DCT decoder
            // reads; lossless and arithmetic ones it does not.
            if (marker > 0xC2) {
                *why = Texts::PictureKindUnsupported;
                return false;
            }
            if (size < 6) {
                break;
            }
            // Byte 0 is the sample precision, then height comes before width, each in two bytes,
            // and the component count is byte 5.
            r.height = be16(segment + 1);
            r.width = be16(segment + 3);
            r.components = uchar(segment[5]);
            if (uchar(segment[0]) != 8 || r.width == 0 || r.height == 0
                || (r.components != 1 && r.components != 3 && r.components != 4)) {
                *why = Texts::PictureKindUnsupported;
                return false;
            }
            r.invertedCmyk = adobe && r.components == 4;
            r.filter = "/DCTDecode";
            // The complete file goes along, not just the scan: the DCT decoder needs the tables
            // and headers too.
            r.data = data;
            return true;
        } else if (marker == 0xDA || marker == 0xD9) {
            // Scan data or the end of the image before any frame header leaves the size unknown,
            // so the picture is reported as not readable.
            break;
        }
        at += 2 + length;
    }
    *why = Texts::PictureNotReadable;
    return false;
}

// ---- PNG: decoded to 8-bit grey or RGB, then deflated again.

struct Png {
    int width = 0;
    int height = 0;
    int depth = 0;
    int colorType = 0;
    bool interlaced = false;
    QByteArray palette;
    QByteArray transparency;
    QByteArray compressed;
    double dpiX = 0;
    double dpiY = 0;

    // Samples stored per pixel: 3 for RGB, 2 for grey with alpha, 4 for RGB with alpha, and 1 for
    // grey or a palette index.
    int channels() const
    {
        switch (colorType) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
        }
    }
    // Rows end on a whole byte, so the bits are rounded up: 10 pixels of 1-bit grey take 2 bytes.
    // The filter byte ahead of each row is not included.
    qsizetype rowBytes(int pixels) const { return (qsizetype(pixels) * channels() * depth + 7) / 8; }
};

// The pairs PNG allows. sampleAt relies on this: below 8 it meets just 1, 2 and 4, so no sample
// crosses a byte border.
bool validDepth(int colorType, int depth)
{
    switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

// The reason is set to "not readable" at the start, so a plain return of false carries it. It is
// also set on success, so callers may look at it only after false.
bool readPngChunks(const QByteArray &data, Png &png, QString *why)
{
    *why = Texts::PictureNotReadable;
    if (!data.startsWith(PngSignature))
        return false;
    qsizetype at = PngSignature.size();
    bool header = false;
    bool ended = false;
    // A chunk has 12 bytes besides its body: length, type and the checksum, which is stepped over.
    // The length is compared with what is left before the body is touched.
    while (at + 12 <= data.size()) {
        const quint32 length = be32(data.constData() + at);
        if (length > quint32(data.size() - at - 12))
            return false;
        const QByteArray type = data.mid(at + 4, 4);
        const char *body = data.constData() + at + 8;
        if (type == "IHDR" && length >= 13) {
            // The cap keeps values above the int range from turning negative; a side that large
            // then fails the pixel limit further down.
            png.width = int(qMin<quint32>(be32(body), 1u << 30));
            png.height = int(qMin<quint32>(be32(body + 4), 1u << 30));
            png.depth = uchar(body[8]);
            png.colorType = uchar(body[9]);
            png.interlaced = uchar(body[12]) == 1;
            if (uchar(body[10]) != 0 || uchar(body[11]) != 0 || uchar(body[12]) > 1
                || !validDepth(png.colorType, png.depth) || png.width == 0 || png.height == 0)
                return false;
            header = true;
        } else if (type == "PLTE") {
            png.palette = QByteArray(body, length);
        } else if (type == "tRNS") {
            png.transparency = QByteArray(body, length);
        } else if (type == "IDAT") {
            // The compressed stream may be split over several IDAT chunks at arbitrary places, so
            // the parts are joined before anything is inflated.
            png.compressed.append(body, length);
        } else if (type == "pHYs" && length >= 9 && uchar(body[8]) == 1) {
            // Pixels per metre.
            png.dpiX = be32(body) * 0.0254;
            // An inch is 0.0254 m: 11811 pixels per metre give about 300 dpi.
            png.dpiY = be32(body + 4) * 0.0254;
        } else if (type == "IEND") {
            ended = true;
            break;
        }
        at += 12 + length;
    }
    // Without IEND the file was cut off, and a palette picture needs at least one entry of three
    // bytes.
    if (!header || !ended || png.compressed.isEmpty() || (png.colorType == 3 && png.palette.size() < 3))
        return false;
    // Checked on the header's numbers, before memory for the decoded pixels is requested. The
    // product is made in 64 bits, as two capped sides would overflow an int.
    if (qint64(png.width) * png.height > MaxPixels) {
        *why = Texts::PictureTooLarge;
        return false;
    }
    return true;
}

// PNG's predictor: of left (a), above (b) and upper left (c), the one nearest to a + b - c. Ties
// go to a, then b, and encoder and decoder must agree on that order. With a=10, b=20, c=15 the
// estimate is 15, so c is taken.
int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the row filters of one pass in place: rows of 1 + rowBytes bytes.
bool unfilter(uchar *rows, qsizetype rowBytes, int height, int bytesPerPixel)
{
    // Null in the first row, where the row above counts as zeros. Each interlace pass is a call of
    // its own and so starts afresh.
    uchar *previous = nullptr;
    for (int y = 0; y < height; ++y) {
        uchar *row = rows + y * (rowBytes + 1);
        const int filter = row[0];
        uchar *p = row + 1;
        for (qsizetype i = 0; i < rowBytes; ++i) {
            // The left neighbour has already been restored in this loop, which the filters
            // require; going from left to right is therefore essential.
            const int a = i >= bytesPerPixel ? p[i - bytesPerPixel] : 0;
            const int b = previous ? previous[i] : 0;
            const int c = previous && i >= bytesPerPixel ? previous[i - bytesPerPixel] : 0;
            switch (filter) {
            case 0: break;
            // The sum wraps at 256, as the filters are defined: 250 + 10 gives 4.
            case 1: p[i] = uchar(p[i] + a); break;
            case 2: p[i] = uchar(p[i] + b); break;
            case 3: p[i] = uchar(p[i] + (a + b) / 2); break;
            case 4: p[i] = uchar(p[i] + paeth(a, b, c)); break;
            default: return false;
            }
        }
        previous = p;
    }
    return true;
}

// Sample k (a channel of a pixel) of an unfiltered row, at the picture's depth.
int sampleAt(const uchar *row, qsizetype k, int depth)
{
    switch (depth) {
    case 16: return row[2 * k] << 8 | row[2 * k + 1];
    case 8: return row[k];
    default: {
        const qsizetype bit = k * depth;
        return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
    }
    }
}

bool readPng(const QByteArray &data, Raster &r, QString *why)
{
    Png png;
    if (!readPngChunks(data, png, why))
        return false;
    *why = Texts::PictureNotReadable;

    // First column and row of a pass and the steps between its pixels. A picture without
    // interlacing is a single pass with steps of 1, so the same loop serves both.
    struct Pass {
        int x0, y0, dx, dy;
    };
    static const Pass Adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const Pass Whole[] = {{0, 0, 1, 1}};
    const Pass *passes = png.interlaced ? Adam7 : Whole;
    const int passCount = png.interlaced ? 7 : 1;
    // Pixels of a pass, rounded up. For the pass starting at column 4 with step 8, a width of 5
    // gives 1 column and a width of 4 gives none; such an empty pass has no bytes in the stream,
    // not even filter bytes.
    const auto passSize = [&png](const Pass &p, int &w, int &h) {
        w = png.width > p.x0 ? (png.width - p.x0 + p.dx - 1) / p.dx : 0;
        h = png.height > p.y0 ? (png.height - p.y0 + p.dy - 1) / p.dy : 0;
    };
    // The exact number of bytes the passes must inflate to. The pixel limit keeps it well within
    // the four bytes of the length field below.
    qint64 expected = 0;
    for (int i = 0; i < passCount; ++i) {
        int w, h;
        passSize(passes[i], w, h);
        if (w > 0 && h > 0)
            expected += qint64(h) * (png.rowBytes(w) + 1);
    }
    // qUncompress wants the length ahead of the zlib stream.
    QByteArray zlib(4, '\0');
    zlib[0] = char(expected >> 24);
    zlib[1] = char(expected >> 16);
    zlib[2] = char(expected >> 8);
    zlib[3] = char(expected);
    zlib += png.compressed;
    QByteArray raw = qUncompress(zlib);
    // Also catches a damaged stream, for which qUncompress returns an empty array. From here on
    // the passes can be read without further length checks.
    if (raw.size() < expected)
        return false;

    const bool grey = png.colorType == 0 || png.colorType == 4;
    const int outChannels = grey ? 1 : 3;
    QByteArray pixels(qsizetype(png.width) * png.height * outChannels, '\0');
    auto *out = reinterpret_cast<uchar *>(pixels.data());
    const int channels = png.channels();
    const int maxSample = (1 << png.depth) - 1;
    // Brings samples to 0..255: 16-bit ones keep their high byte, smaller ones are stretched, so
    // that at depth 2 the value 1 becomes 85 and 3 becomes 255.
    const auto to8 = [&](int v) { return png.depth == 16 ? v >> 8 : v * 255 / maxSample; };
    const auto *trns = reinterpret_cast<const uchar *>(png.transparency.constData());
    const auto *palette = reinterpret_cast<const uchar *>(png.palette.constData());
    const int paletteSize = int(png.palette.size() / 3);

    auto *passData = reinterpret_cast<uchar *>(raw.data());
    for (int i = 0; i < passCount; ++i) {
        int w, h;
        passSize(passes[i], w, h);
        if (w == 0 || h == 0)
            continue;
        const qsizetype rowBytes = png.rowBytes(w);
        // The filters work on whole bytes, so pixels smaller than a byte use a distance of 1;
        // 16-bit RGB uses 6.
        if (!unfilter(passData, rowBytes, h, qMax(1, channels * png.depth / 8)))
            return false;
        for (int y = 0; y < h; ++y) {
            const uchar *row = passData + y * (rowBytes + 1) + 1;
            for (int x = 0; x < w; ++x) {
                int v[3] = {0, 0, 0};
                int alpha = 255;
                const qsizetype k = qsizetype(x) * channels;
                if (png.colorType == 3) {
                    const int index = sampleAt(row, k, png.depth);
                    if (index >= paletteSize)
                        return false;
                    for (int c = 0; c < 3; ++c)
                        v[c] = palette[3 * index + c];
                    // The transparency table may be shorter than the palette; entries past its end
                    // stay opaque.
                    if (index < png.transparency.size())
                        alpha = trns[index];
                } else {
                    const int colours = grey ? 1 : 3;
                    int rawValue[3] = {0, 0, 0};
                    for (int c = 0; c < colours; ++c) {
                        rawValue[c] = sampleAt(row, k + c, png.depth);
                        v[c] = to8(rawValue[c]);
                    }
                    if (png.colorType == 4 || png.colorType == 6)
                        alpha = to8(sampleAt(row, k + colours, png.depth));
                    else if (png.transparency.size() >= 2 * colours) {
                        // One colour marked as transparent.
                        bool same = true;
                        // Compared at the picture's own depth, not after to8: two different 16-bit
                        // colours can share their high bytes. The chunk stores two bytes per
                        // channel at every depth.
                        for (int c = 0; c < colours; ++c)
                            same = same && rawValue[c] == (trns[2 * c] << 8 | trns[2 * c + 1]);
                        if (same)
                            alpha = 0;
                    }
                }
                // Places the pixel in the full picture: in the pass with offset (4, 0) and steps
                // of 8, x=1 and y=2 belong to column 12 of row 16.
                const qsizetype px = qsizetype(passes[i].y0 + y * passes[i].dy) * png.width + passes[i].x0
                    + x * passes[i].dx;
                // The output has no alpha channel, so the colour is blended with white: 100 at
                // alpha 128 becomes 177, and a fully transparent pixel becomes 255.
                for (int c = 0; c < outChannels; ++c)
                    out[px * outChannels + c] = uchar((v[c] * alpha + 255 * (255 - alpha)) / 255);
            }
        }
        // The passes follow each other without a gap; the skipped empty ones had nothing to step
        // over.
        passData += h * (rowBytes + 1);
    }
    r.width = png.width;
    r.height = png.height;
    r.dpiX = png.dpiX;
    r.dpiY = png.dpiY;
    r.components = outChannels;
    r.filter = "/FlateDecode";
    // FlateDecode reads the zlib stream without qCompress's length ahead.
    r.data = qCompress(pixels, 9).mid(4);
    return true;
}

} // namespace

// Goes by the suffix alone, in upper or lower case, without opening the file.
bool EpsPicture::NeedsConversion(const QString &path)
{
    const QString suffix = suffixOf(path);
    return isPngSuffix(suffix) || isJpegSuffix(suffix) || suffix == QLatin1String("pdf");
}

// Beside the picture, with just the last suffix replaced: "a.b.png" gives "a.b.eps".
QString EpsPicture::EpsFor(const QString &path)
{
    const QFileInfo info(path);
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(".eps");
}

// An empty result means no obstacle was found. PNG and JPEG are converted in full and the EPS is
// thrown away, so this costs as much as the conversion itself.
QString EpsPicture::Problem(const QString &path)
{
    QByteArray data;
    bool tooLarge = false;
    if (!ReadRegularFile(path, MaxBytes, data, nullptr, &tooLarge))
        return tooLarge ? Texts::PictureTooLarge : Texts::PictureNotReadable;
    const QString suffix = suffixOf(path);
    // A PDF is not parsed; its marker may stand anywhere in the first 1024 bytes, as some files
    // have other bytes ahead of it.
    if (suffix == QLatin1String("pdf"))
        return data.left(1024).contains("%PDF-") ? QString() : Texts::PictureNotReadable;
    if (!isPngSuffix(suffix) && !isJpegSuffix(suffix))
        return QString();
    QString reason;
    // An EPS text always has its header, so an empty array can only mean failure.
    return FromImage(data, &reason).isEmpty() ? reason : QString();
}

// Returns an empty array on failure. reason may be null and is left untouched on success.
QByteArray EpsPicture::FromImage(const QByteArray &data, QString *reason)
{
    Raster raster;
    QString why;
    // The bytes decide, not the name: a ".jpg" that is a PNG is taken as well.
    const bool read = data.startsWith(PngSignature) ? readPng(data, raster, &why) : readJpeg(data, raster, &why);
    if (!read) {
        if (reason)
            *reason = why;
        return QByteArray();
    }
    // FlateDecode belongs to PostScript level 3, DCTDecode already to level 2, so a JPEG also
    // suits older interpreters.
    return eps(raster, raster.filter == "/FlateDecode" ? 3 : 2);
}

// Converts the first page alone, since an EPS holds a single page. The input comes last because
// Ghostscript applies options to the files named after them.
QStringList EpsPicture::PdfArguments(const QString &pdf, const QString &eps)
{
    return {QStringLiteral("-q"),           QStringLiteral("-dSAFER"),        QStringLiteral("-dBATCH"),
            QStringLiteral("-dNOPAUSE"),    QStringLiteral("-dFirstPage=1"),  QStringLiteral("-dLastPage=1"),
            QStringLiteral("-sDEVICE=eps2write"), QStringLiteral("-sOutputFile=") + eps, pdf};
}

// Renders at 110 dpi with smoothed text and lines. The page area is cut to the picture in both
// cases: by the crop box for a PDF, by the bounding box for anything else, which is taken to be
// EPS.
QStringList EpsPicture::PngArguments(const QString &picture, const QString &png)
{
    QStringList arguments{QStringLiteral("-q"),     QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                          QStringLiteral("-dNOPAUSE"), QStringLiteral("-r110"), QStringLiteral("-dTextAlphaBits=4"),
                          QStringLiteral("-dGraphicsAlphaBits=4")};
    if (suffixOf(picture) == QLatin1String("pdf"))
        arguments << QStringLiteral("-dUseCropBox") << QStringLiteral("-dFirstPage=1") << QStringLiteral("-dLastPage=1");
    else
        arguments << QStringLiteral("-dEPSCrop");
    return arguments << QStringLiteral("-sDEVICE=png16m") << QStringLiteral("-sOutputFile=") + png << picture;
}

// Looks for the header at the very first byte, so an EPS with a binary preview header ahead of its
// text gives false, as does one whose bounding box comment is not within the first 4096 bytes.
bool EpsPicture::IsEps(const QByteArray &data)
{
    return data.startsWith("%!PS-Adobe") && data.left(4096).contains("%%BoundingBox:");
}
