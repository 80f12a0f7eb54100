#pragma once
// The font files report text is drawn with. "Arial" is Liberation Sans, its metric-compatible face
// (regular, bold, italic, bold italic); a character Liberation Sans lacks comes from DejaVu Sans in
// the same style. Faces are read with HarfBuzz, and their unhinted design advances are the only
// widths the engine knows: the layout, the screen, the printer and the PDF all use them.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace report {

// One font file.
class FontFace {
public:
    // Null when the file is missing or is not a font.
    static std::unique_ptr<FontFace> load(const QString &path);
    ~FontFace();
    FontFace(const FontFace &) = delete;
    FontFace &operator=(const FontFace &) = delete;

    // Glyph of a character; 0 when the face has none.
    unsigned glyph(char32_t c) const;
    // Advance of a glyph in ems.
    double advance(unsigned glyph) const;

    const QString &path() const { return path_; }
    const QByteArray &data() const { return data_; }
    const QString &postscriptName() const { return postscriptName_; }
    const QString &familyName() const { return familyName_; }
    // Vertical metrics in ems (descent positive); bounding box in 1/1000 em.
    double ascent() const { return ascent_; }
    double descent() const { return descent_; }
    double lineGap() const { return lineGap_; }
    double capHeight() const { return capHeight_; }
    double italicAngle() const { return italicAngle_; }
    const std::array<int, 4> &boundingBox() const { return bbox_; }
    bool bold() const { return bold_; }
    bool italic() const { return italicAngle_ != 0 || italic_; }

    // A TrueType font holding only `glyphs` (and .notdef), glyph numbers unchanged; empty on failure.
    QByteArray subset(const std::vector<unsigned> &glyphs) const;

private:
    FontFace() = default;
    QString path_;
    QByteArray data_;
    hb_blob_t *blob_ = nullptr;
    hb_face_t *face_ = nullptr;
    hb_font_t *font_ = nullptr;
    double unitsPerEm_ = 1000;
    QString postscriptName_;
    QString familyName_;
    double ascent_ = 0, descent_ = 0, lineGap_ = 0, capHeight_ = 0, italicAngle_ = 0;
    std::array<int, 4> bbox_{};
    bool bold_ = false, italic_ = false;
};

// What a character is drawn with.
struct GlyphRef {
    quint8 face = 0;        // index in FontFaces; kNoFace: nothing is drawn (control characters)
    quint16 glyph = 0;
    float advance = 0;      // ems
};

class FontFaces {
public:
    static constexpr quint8 kNoFace = 0xff;
    static constexpr int kStyles = 4;   // regular, bold, italic, bold italic

    // The system's faces, loaded once; ReportError naming the missing packages when neither the
    // main nor the fallback family is installed.
    static FontFaces &instance();
    // Faces from explicit files: main[style], fallback[style]; empty paths are missing files.
    // ReportError when no file of either family can be read.
    static std::unique_ptr<FontFaces> fromFiles(const std::array<QString, kStyles> &main,
                                                const std::array<QString, kStyles> &fallback);

    // The glyph for a code point in a style: the main face's, else the fallback's, else the main
    // face's .notdef box. Control characters are not drawn; an unpaired surrogate is U+FFFD.
    // Safe to call from several threads (the layout measures while a writer thread sets text).
    const GlyphRef &glyph(int style, char32_t c)
    {
        if (c < 0x10000)
            if (const Block *b = bmp_[static_cast<size_t>(style)][c >> 8].load(std::memory_order_acquire))
                return (*b)[c & 0xff];
        return glyphSlow(style, c);
    }
    const FontFace &face(quint8 index) const { return *faces_[index]; }
    int faceCount() const { return static_cast<int>(faces_.size()); }
    // Family name of the main face ("Liberation Sans"), or of the fallback when the main is missing.
    const QString &family() const { return family_; }
    // Files that were missing when the faces were loaded (for a warning).
    const QStringList &missing() const { return missing_; }

private:
    FontFaces() = default;
    GlyphRef lookUp(int style, char32_t c) const;
    const GlyphRef &glyphSlow(int style, char32_t c);

    std::vector<std::unique_ptr<FontFace>> faces_;
    std::array<int, kStyles> main_{};       // face index per style, -1 when missing
    std::array<int, kStyles> fallback_{};
    QString family_;
    QStringList missing_;
    // Glyphs already looked up, in blocks of 256 code points per style: a block is filled whole
    // under the lock and then published, so readers need no lock.
    using Block = std::array<GlyphRef, 256>;
    std::array<std::array<std::atomic<const Block *>, 256>, kStyles> bmp_{};
    std::vector<std::unique_ptr<Block>> blocks_;
    std::array<std::unordered_map<char32_t, GlyphRef>, kStyles> astral_;
    std::mutex lookUpLock_;
};

// Decodes UTF-16 into code points the fonts are asked for: an unpaired surrogate becomes U+FFFD.
template <typename F>
void forEachCodePoint(const QString &text, F &&f)
{
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i].unicode();
        if (u < 0xD800 || u > 0xDFFF) {
            f(static_cast<char32_t>(u));
        } else if (u <= 0xDBFF && i + 1 < n && p[i + 1].isLowSurrogate()) {
            f(QChar::surrogateToUcs4(u, p[i + 1].unicode()));
            ++i;
        } else {
            f(static_cast<char32_t>(0xFFFD));
        }
    }
}

} // namespace report
