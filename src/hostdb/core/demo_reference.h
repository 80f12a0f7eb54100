#pragma once
// Fixed reference data of the demo host database and the generator's deterministic random source.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace hostdb::demo {

// splitmix64: small, fast and the same on every platform and standard library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ULL + 0x2545F4914F6CDD1DULL) {}
    std::uint64_t next()
    {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    bool chance(double p) { return uniform() < p; }
    template <class T> const T &pick(const std::vector<T> &v) { return v[next() % v.size()]; }

private:
    std::uint64_t s_;
};

struct LineDef {
    int codigo;
    const char *descricao;
    const char *sigla;
};

struct ProductDef {
    int codigo;
    const char *descricao;
    int codigoLinha;
    int tipoPeca;             // 4 = hindquarter (box numbers of 18 characters)
    const char *classificacao;   // "CCO" = quartered carcass
    double pesoMin, pesoMax;  // box weight range (kg)
    double pesoPadrao;        // standard weight, 0 when weighed box by box
    int validadeDias;         // shelf life
};

const std::vector<LineDef> &lines();
const std::vector<ProductDef> &products();

const std::vector<const char *> &firstNames();
const std::vector<const char *> &surnames();
const std::vector<const char *> &customerKinds();
const std::vector<const char *> &customerNames();
const std::vector<const char *> &cities();      // "Cidade/UF"
const std::vector<const char *> &farms();
const std::vector<const char *> &regions();

// An Oracle error's user message in Portuguese and, when it has them, in Spanish and English. The
// errors a user can provoke from the windows keep their code in the text.
struct ErrorMessage {
    const char *code;
    const char *message;
    const char *spanish = nullptr;
    const char *english = nullptr;
};
const std::vector<ErrorMessage> &errorMessages();

// A 24-bit Windows bitmap (BITMAPINFOHEADER, bottom-up rows) of width x height with a simple
// two-colour emblem.
QByteArray bitmapLogo(int width, int height, std::uint32_t background, std::uint32_t emblem);

} // namespace hostdb::demo
