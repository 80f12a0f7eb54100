/*
 * Finds the report's font files with fontconfig, reads them with HarfBuzz and decides which face
 * and glyph draw a character. On first use the singleton looks up one file per family and style,
 * loads each distinct file once and fills the slots of missing styles with faces that did load.
 * After that, glyphSlow asks the style's main face, then its fallback, and keeps the answer in a
 * cache that is never emptied. Only this cache changes after loading, and only under a lock.
 * Subsetting works on the same loaded faces.
 */
#include "report/font_faces.h"
#include "report/model.h"

#include <QChar>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <cmath>

namespace report {

namespace {

const char *const kMainFamily = "Liberation Sans";
const char *const kFallbackFamily = "DejaVu Sans";

// The file fontconfig picks for a family and style, when it is that family (not a substitute).
QString findFontFile(const char *family, int style)
{
    if (!FcInit())
        return {};
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    // The style number is two bits, 1 for bold and 2 for italic, so 3 asks for both.
    // FontMetrics::id builds its styles the same way.
    FcPatternAddInteger(pattern, FC_WEIGHT, (style & 1) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, (style & 2) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    QString path;
    if (match) {
        FcChar8 *file = nullptr;
        FcChar8 *matched = nullptr;
        // Fontconfig answers with the closest font it has even when the family is not installed,
        // so the match's own family name is compared before its file is taken. Both strings belong
        // to the match, and the path is copied before the match is destroyed.
        if (FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch
            && QString::fromUtf8(reinterpret_cast<const char *>(matched)).compare(QLatin1String(family), Qt::CaseInsensitive) == 0
            && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            path = QString::fromUtf8(reinterpret_cast<const char *>(file));
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

// Characters that are never drawn: C0 and C1 controls, and invisible format characters.
bool isInvisible(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return true;
    // Zero-width space and joiners, direction marks, embeddings and isolates, and the byte order
    // mark. Without this test they would show as empty boxes whenever no face has them.
    return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
           || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// FontFace

std::unique_ptr<FontFace> FontFace::load(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // From here a plain return is enough to give up: the destructor releases whatever HarfBuzz
    // objects exist by then.
    std::unique_ptr<FontFace> f(new FontFace);
    f->path_ = path;
    f->data_ = file.readAll();
    if (f->data_.size() < 12)
        return nullptr;
    // The blob points into data_ and does not copy it, so data_ must stay unchanged for as long as
    // the face lives.
    f->blob_ = hb_blob_create(f->data_.constData(), static_cast<unsigned>(f->data_.size()), HB_MEMORY_MODE_READONLY,
                              nullptr, nullptr);
    f->face_ = hb_face_create(f->blob_, 0);
    const unsigned upem = hb_face_get_upem(f->face_);
    // HarfBuzz does not fail on bytes it cannot parse but hands back an empty face, so the glyph
    // count tells a font from some other file.
    if (hb_face_get_glyph_count(f->face_) == 0 || upem == 0)
        return nullptr;
    f->unitsPerEm_ = upem;
    f->font_ = hb_font_create(f->face_);
    // With the scale set to the units per em, HarfBuzz reports positions in the font's design
    // units, and dividing by unitsPerEm_ turns them into ems: 1024 units of a 2048-unit face are
    // 0.5.
    hb_font_set_scale(f->font_, static_cast<int>(upem), static_cast<int>(upem));
    hb_ot_font_set_funcs(f->font_);

    hb_font_extents_t ext{};
    hb_font_get_h_extents(f->font_, &ext);
    f->ascent_ = ext.ascender / f->unitsPerEm_;
    // HarfBuzz measures upwards from the baseline, so the descender is normally negative; the sign
    // is turned to store a depth.
    f->descent_ = -ext.descender / f->unitsPerEm_;
    f->lineGap_ = ext.line_gap / f->unitsPerEm_;
    hb_position_t cap = 0;
    if (hb_ot_metrics_get_position(f->font_, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap))
        f->capHeight_ = cap / f->unitsPerEm_;
    else
        f->capHeight_ = f->ascent_;
    hb_position_t slant = 0;
    f->italicAngle_ = 0;
    if (hb_ot_metrics_get_position(f->font_, HB_OT_METRICS_TAG_HORIZONTAL_CARET_RISE, &slant)) {
        hb_position_t run = 0;
        // The caret's slope gives the slant: a rise of 1000 and a run of 200 lean right by 11.3
        // degrees, stored as -11.3 because the angle counts counter-clockwise. An upright face has
        // a run of 0 and keeps the angle 0.
        if (hb_ot_metrics_get_position(f->font_, HB_OT_METRICS_TAG_HORIZONTAL_CARET_RUN, &run) && slant != 0 && run != 0)
            f->italicAngle_ = -std::atan2(static_cast<double>(run), static_cast<double>(slant)) * 180.0 / M_PI;
    }
    // Bounding box from 'head' (xMin, yMin, xMax, yMax at offsets 36..43).
    hb_blob_t *head = hb_face_reference_table(f->face_, HB_TAG('h', 'e', 'a', 'd'));
    unsigned len = 0;
    const auto *h = reinterpret_cast<const unsigned char *>(hb_blob_get_data(head, &len));
    // A full head table has 54 bytes. With a shorter or absent one the box stays zero and both
    // style flags stay false.
    if (h && len >= 54) {
        for (int i = 0; i < 4; ++i) {
            // The values are big-endian and signed: bytes FE 00 make 0xFE00, which the cast reads
            // as -512, and in a 2048-unit face that is -250 thousandths of an em.
            const auto v = static_cast<qint16>((h[36 + 2 * i] << 8) | h[37 + 2 * i]);
            f->bbox_[static_cast<size_t>(i)] = static_cast<int>(std::lround(v * 1000.0 / f->unitsPerEm_));
        }
        const int macStyle = (h[44] << 8) | h[45];
        f->bold_ = macStyle & 1;
        f->italic_ = macStyle & 2;
    }
    hb_blob_destroy(head);

    char name[128];
    unsigned size = sizeof name;
    if (hb_ot_name_get_utf8(f->face_, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name) > 0)
        f->postscriptName_ = QString::fromUtf8(name);
    // The first call replaced size with the length it wrote, so the buffer's capacity is set
    // again.
    size = sizeof name;
    if (hb_ot_name_get_utf8(f->face_, HB_OT_NAME_ID_FONT_FAMILY, HB_LANGUAGE_INVALID, &size, name) > 0)
        f->familyName_ = QString::fromUtf8(name);
    // A PDF name: letters, digits and '-' only.
    QString clean;
    for (QChar c : f->postscriptName_)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            clean += c;
        else if (c == QLatin1Char('-'))
            clean += c;
    // When no usable character is left, the file name stands in: "My Font.ttf" gives "MyFont".
    f->postscriptName_ = clean.isEmpty() ? QFileInfo(path).completeBaseName().remove(QLatin1Char(' ')) : clean;
    return f;
}

FontFace::~FontFace()
{
    // A load that stopped early leaves some of these null. data_ is destroyed after this body has
    // run, so the blob is released while its bytes still exist.
    if (font_)
        hb_font_destroy(font_);
    if (face_)
        hb_face_destroy(face_);
    if (blob_)
        hb_blob_destroy(blob_);
}

// Reads the face's character map without shaping, so characters are never joined into ligatures.
unsigned FontFace::glyph(char32_t c) const
{
    hb_codepoint_t g = 0;
    return hb_font_get_nominal_glyph(font_, c, &g) ? g : 0;
}

double FontFace::advance(unsigned glyph) const
{
    return hb_font_get_glyph_h_advance(font_, glyph) / unitsPerEm_;
}

QByteArray FontFace::subset(const std::vector<unsigned> &glyphs) const
{
    hb_subset_input_t *input = hb_subset_input_create_or_fail();
    if (!input)
        return {};
    hb_set_t *set = hb_subset_input_glyph_set(input);
    // Glyph 0 is the box that lookUp gives to characters no face has, so it is kept even if the
    // caller did not list it.
    hb_set_add(set, 0);
    for (unsigned g : glyphs)
        hb_set_add(set, g);
    // Glyph numbers stay as the pages were written with; hinting and layout tables are not needed
    // by a PDF reader.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    hb_set_t *drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t t : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                       HB_TAG('k', 'e', 'r', 'n'), HB_TAG('h', 'd', 'm', 'x'), HB_TAG('V', 'D', 'M', 'X'),
                       HB_TAG('L', 'T', 'S', 'H'), HB_TAG('g', 'a', 's', 'p'), HB_TAG('D', 'S', 'I', 'G')})
        hb_set_add(drop, t);
    hb_face_t *sub = hb_subset_or_fail(face_, input);
    // The input owns the glyph and table sets too. It is released before the result is checked, so
    // a failure leaks nothing.
    hb_subset_input_destroy(input);
    if (!sub)
        return {};
    hb_blob_t *blob = hb_face_reference_blob(sub);
    unsigned len = 0;
    const char *data = hb_blob_get_data(blob, &len);
    QByteArray out(data, static_cast<qsizetype>(len));
    hb_blob_destroy(blob);
    hb_face_destroy(sub);
    return out;
}

// ---------------------------------------------------------------------------------------------
// FontFaces

FontFaces &FontFaces::instance()
{
    // A static local is initialised once even if several threads arrive together. If fromFiles
    // throws, it stays uninitialised and the next call tries again.
    static std::unique_ptr<FontFaces> faces = [] {
        std::array<QString, kStyles> main, fallback;
        for (int s = 0; s < kStyles; ++s) {
            main[static_cast<size_t>(s)] = findFontFile(kMainFamily, s);
            fallback[static_cast<size_t>(s)] = findFontFile(kFallbackFamily, s);
        }
        return fromFiles(main, fallback);
    }();
    return *faces;
}

std::unique_ptr<FontFaces> FontFaces::fromFiles(const std::array<QString, kStyles> &main,
                                                const std::array<QString, kStyles> &fallback)
{
    std::unique_ptr<FontFaces> f(new FontFaces);
    QHash<QString, int> byPath;
    auto load = [&](const QString &path, const char *family, int style) -> int {
        // Styles that resolve to the same file share one face. Failed paths are not remembered, so
        // each style without a readable file adds its own entry to missing_.
        if (byPath.contains(path))
            return byPath.value(path);
        std::unique_ptr<FontFace> face = FontFace::load(path);
        if (!face) {
            f->missing_ << (path.isEmpty() ? QStringLiteral("%1 (%2)").arg(QLatin1String(family)).arg(style) : path);
            return -1;
        }
        f->faces_.push_back(std::move(face));
        // At most eight faces are loaded, four per family, so an index fits the quint8 in GlyphRef
        // and cannot equal kNoFace.
        const int index = static_cast<int>(f->faces_.size() - 1);
        byPath.insert(path, index);
        return index;
    };
    for (int s = 0; s < kStyles; ++s) {
        f->main_[static_cast<size_t>(s)] = load(main[static_cast<size_t>(s)], kMainFamily, s);
        f->fallback_[static_cast<size_t>(s)] = load(fallback[static_cast<size_t>(s)], kFallbackFamily, s);
    }
    // A missing style is drawn with the nearest one that exists.
    auto nearest = [&](std::array<int, kStyles> &first, const std::array<int, kStyles> &second) {
        // An empty slot tries the other family in the same style, then its own family's upright
        // face of the same weight, then its own regular face. If the main family lacks bold italic
        // (3), the fallback's 3 is used, and failing that the main slot 1, bold. Styles go
        // upwards, so slots 0 and 1 are settled before 2 and 3 look at them.
        for (int s = 0; s < kStyles; ++s) {
            int &i = first[static_cast<size_t>(s)];
            if (i < 0)
                i = second[static_cast<size_t>(s)];
            if (i < 0)
                i = first[static_cast<size_t>(s & 1)];
            if (i < 0)
                i = first[0];
            if (i < 0)
                i = second[static_cast<size_t>(s & 1)] >= 0 ? second[static_cast<size_t>(s & 1)] : second[0];
        }
    };
    // Asked before nearest runs, because that puts fallback faces into main_ and would make the
    // main family look present.
    const bool anyMain = std::any_of(f->main_.begin(), f->main_.end(), [](int i) { return i >= 0; });
    std::array<int, kStyles> fallbackLoaded = f->fallback_;
    nearest(f->main_, fallbackLoaded);
    nearest(f->fallback_, f->main_);
    // Once slot 0 holds a face, nearest has left no slot of either table at -1, which is why
    // lookUp can use the main index unchecked.
    if (f->main_[0] < 0)
        throw ReportError(QStringLiteral("The report fonts are not installed: neither \"%1\" (package fonts-liberation) "
                                         "nor \"%2\" (package fonts-dejavu-core) could be read")
                              .arg(QLatin1String(kMainFamily), QLatin1String(kFallbackFamily)));
    f->family_ = QLatin1String(anyMain ? kMainFamily : kFallbackFamily);
    return f;
}

GlyphRef FontFaces::lookUp(int style, char32_t c) const
{
    GlyphRef r;
    // Glyph and advance stay 0, so the character takes no room on the line.
    if (isInvisible(c)) {
        r.face = kNoFace;
        return r;
    }
    const int main = main_[static_cast<size_t>(style)];
    const int fallback = fallback_[static_cast<size_t>(style)];
    for (int index : {main, fallback}) {
        if (index < 0)
            continue;
        const FontFace &face = *faces_[static_cast<size_t>(index)];
        if (const unsigned g = face.glyph(c)) {
            r.face = static_cast<quint8>(index);
            r.glyph = static_cast<quint16>(g);
            r.advance = static_cast<float>(face.advance(g));
            return r;
        }
    }
    // Neither face has it: the main face's empty box, still read back as the character.
    r.face = static_cast<quint8>(main);
    r.glyph = 0;
    r.advance = static_cast<float>(faces_[static_cast<size_t>(main)]->advance(0));
    return r;
}

const GlyphRef &FontFaces::glyphSlow(int style, char32_t c)
{
    std::lock_guard lock(lookUpLock_);
    if (c < 0x10000) {
        // The high byte picks the block and the low byte the entry: U+20AC is entry 0xAC of block
        // 0x20, which covers U+2000 to U+20FF.
        std::atomic<const Block *> &slot = bmp_[static_cast<size_t>(style)][c >> 8];
        const Block *block = slot.load(std::memory_order_acquire);
        // Another thread may have filled the block while this one waited for the lock, so the slot
        // is tested again here.
        if (!block) {
            auto filled = std::make_unique<Block>();
            const char32_t first = c & ~char32_t(0xff);
            for (char32_t i = 0; i < 256; ++i)
                (*filled)[i] = lookUp(style, first | i);
            block = filled.get();
            blocks_.push_back(std::move(filled));
            // Stored last: the release pairs with the acquire load in glyph(), so a reader that
            // sees the pointer also sees all 256 entries. blocks_ already owns the block and keeps
            // it, so references handed out stay valid.
            slot.store(block, std::memory_order_release);
        }
        return (*block)[c & 0xff];
    }
    // References into an unordered_map stay valid as it grows.
    auto &astral = astral_[static_cast<size_t>(style)];
    // Code points from U+10000 up have no lock-free table, so each lookup of one comes through
    // here and takes the lock.
    auto it = astral.find(c);
    if (it == astral.end())
        it = astral.emplace(c, lookUp(style, c)).first;
    return it->second;
}

} // namespace report
