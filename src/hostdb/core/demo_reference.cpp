/*
 * Supplies fixed demonstration data and one generated picture. Each list function builds a
 * constant table on its first call and afterwards returns a reference to that same table, so
 * callers share one copy and cannot alter it. The tables carry no pointers to one another: a
 * product refers to its line by number, so the two must be edited together. The error table pairs
 * Oracle codes with user-facing text, and the bitmap function computes an uncompressed BMP file in
 * memory from a size and two colours, keeping no state between calls.
 */
#include "hostdb/core/demo_reference.h"

#include <algorithm>
#include <cstdlib>

namespace hostdb::demo {

const std::vector<LineDef> &lines()
{
    static const std::vector<LineDef> v = {
        {1, "Cortes Traseiros", "TRA"},   {2, "Cortes Dianteiros", "DIA"}, {3, "Miúdos", "MIU"},
        {4, "Carcaças e Quartos", "CAR"}, {5, "Industrializados", "IND"},  {7, "Cortes Especiais", "ESP"},
        {9, "Exportação", "EXP"},         {12, "Subprodutos", "SUB"},
    };
    // The table has static storage, so the returned reference stays valid after the call and
    // nothing is copied. C++ also guarantees that concurrent first calls construct it only once.
    return v;
}

// The third value of a row is a line number and must exist in lines(). It also equals the product
// code divided by 1000 with the remainder dropped: 1001 gives 1 and 12001 gives 12. A new product
// should keep both relations.
const std::vector<ProductDef> &products()
{
    static const std::vector<ProductDef> v = {
        {1001, "Picanha Bovina Resfriada", 1, 1, "COR", 12, 22, 0, 45},
        {1002, "Alcatra Completa Resfriada", 1, 1, "COR", 18, 28, 0, 45},
        {1003, "Contrafilé Resfriado", 1, 1, "COR", 18, 30, 0, 45},
        {1004, "Filé Mignon Resfriado", 1, 1, "COR", 14, 24, 0, 45},
        {1005, "Coxão Mole Resfriado", 1, 1, "COR", 20, 30, 0, 45},
        {1006, "Coxão Duro Resfriado", 1, 1, "COR", 20, 30, 0, 45},
        {1007, "Patinho Resfriado", 1, 1, "COR", 20, 30, 0, 45},
        {1008, "Lagarto Resfriado", 1, 1, "COR", 16, 26, 0, 45},
        {1009, "Maminha Resfriada", 1, 1, "COR", 12, 20, 0, 45},
        {1010, "Fraldinha Resfriada", 1, 1, "COR", 12, 20, 0, 45},
        {1101, "Picanha Bovina Congelada", 1, 1, "COR", 12, 22, 0, 540},
        {1103, "Contrafilé Congelado", 1, 1, "COR", 18, 30, 0, 540},
        {2001, "Acém Resfriado", 2, 2, "COR", 20, 30, 0, 45},
        {2002, "Paleta Resfriada", 2, 2, "COR", 20, 30, 0, 45},
        {2003, "Peito Bovino Resfriado", 2, 2, "COR", 18, 28, 0, 45},
        {2004, "Cupim Resfriado", 2, 2, "COR", 10, 18, 0, 45},
        {2005, "Músculo Dianteiro Resfriado", 2, 2, "COR", 20, 30, 0, 45},
        {2006, "Costela Ripa Resfriada", 2, 2, "COR", 20, 32, 0, 45},
        {2101, "Acém Congelado", 2, 2, "COR", 20, 30, 0, 540},
        {2106, "Costela Ripa Congelada", 2, 2, "COR", 20, 32, 0, 540},
        {3001, "Fígado Bovino Congelado", 3, 0, "MIU", 0, 0, 20, 365},
        {3002, "Coração Bovino Congelado", 3, 0, "MIU", 0, 0, 18, 365},
        {3003, "Língua Bovina Congelada", 3, 0, "MIU", 0, 0, 15, 365},
        {3004, "Rabada Congelada", 3, 0, "MIU", 0, 0, 15, 365},
        {3005, "Bucho Bovino Congelado", 3, 0, "MIU", 0, 0, 20, 365},
        {4001, "Quarto Traseiro Bovino Resfriado", 4, 4, "CCO", 70, 110, 0, 21},
        {4002, "Quarto Dianteiro Bovino Resfriado", 4, 3, "CCO", 60, 95, 0, 21},
        {4003, "Ponta de Agulha Resfriada", 4, 5, "CCO", 25, 45, 0, 21},
        {4004, "Traseiro Serrote Resfriado", 4, 4, "CCO", 55, 90, 0, 21},
        {5001, "Carne Moída Congelada 1kg", 5, 0, "IND", 0, 0, 12, 365},
        {5002, "Hambúrguer Bovino 56g", 5, 0, "IND", 0, 0, 10.08, 365},
        {5003, "Charque Dianteiro 500g", 5, 0, "IND", 0, 0, 15, 180},
        {7001, "Ancho Especial Maturado", 7, 1, "COR", 8, 14, 0, 60},
        {7002, "Tomahawk Maturado", 7, 1, "COR", 10, 16, 0, 60},
        {7003, "Assado de Tira Especial", 7, 2, "COR", 12, 20, 0, 60},
        {9001, "Striploin Frozen Export", 9, 1, "COR", 20, 27, 0, 730},
        {9002, "Tenderloin Frozen Export", 9, 1, "COR", 18, 25, 0, 730},
        {9003, "Chuck Roll Frozen Export", 9, 2, "COR", 22, 28, 0, 730},
        {9004, "Forequarter Frozen Export", 9, 4, "CCO", 60, 90, 0, 730},
        {12001, "Sebo Industrial", 12, 0, "SUB", 0, 0, 25, 90},
        {12002, "Osso Bovino Triturado", 12, 0, "SUB", 0, 0, 30, 30},
    };
    return v;
}

const std::vector<const char *> &firstNames()
{
    // The elements are pointers to string literals, which live as long as the program, so nobody
    // frees them. Accented letters take more than one byte in UTF-8: "João" is four characters but
    // five bytes, so byte length must not be used as character count.
    static const std::vector<const char *> v = {"João", "José", "Antônio", "Francisco", "Carlos", "Paulo",
                                                "Pedro", "Lucas", "Luiz", "Marcos", "Gabriel", "Rafael",
                                                "Daniel", "Marcelo", "Bruno", "Eduardo", "Felipe", "Raimundo",
                                                "Rodrigo", "Sebastião", "Valdir", "Jair", "Márcio", "Cláudio"};
    return v;
}

const std::vector<const char *> &surnames()
{
    // Each entry is a single surname without a leading or trailing space, so code that joins it to
    // another name has to add the separator itself.
    static const std::vector<const char *> v = {"Silva", "Santos", "Oliveira", "Souza", "Rodrigues", "Ferreira",
                                                "Alves", "Pereira", "Lima", "Gomes", "Costa", "Ribeiro",
                                                "Martins", "Carvalho", "Araújo", "Melo", "Barbosa", "Cardoso",
                                                "Rocha", "Dias", "Nascimento", "Andrade", "Moreira", "Nunes",
                                                "Mendes", "Freitas", "Vieira", "Monteiro", "Conceição", "Brandão"};
    return v;
}

const std::vector<const char *> &customerKinds()
{
    // Entries may contain spaces, as "Casa de Carnes" does, so a name built from one cannot be
    // split back at its first space.
    static const std::vector<const char *> v = {"Supermercado", "Açougue", "Casa de Carnes", "Distribuidora",
                                                "Atacadão", "Mercado", "Churrascaria", "Comercial de Alimentos",
                                                "Empório", "Frigorífico"};
    return v;
}

const std::vector<const char *> &customerNames()
{
    // Some entries are fragments rather than complete names: "do Sul" starts in lower case and
    // reads properly only after another word.
    static const std::vector<const char *> v = {"Bom Preço", "São Jorge", "Central", "Pampa", "Real", "Dois Irmãos",
                                                "Estrela", "Boa Esperança", "Nova Era", "do Sul", "Paulista",
                                                "Santa Rita", "Primavera", "Três Marias", "Cerrado", "Ipê",
                                                "Avenida", "União", "Progresso", "Vitória", "Beira Rio",
                                                "Imperial", "Serrano", "Gaúcho"};
    return v;
}

const std::vector<const char *> &cities()
{
    // Every entry has the form city, slash, two-letter state, with exactly one slash.
    // "Campinas/SP" therefore splits into "Campinas" and "SP", and a new entry should keep that
    // shape.
    static const std::vector<const char *> v = {"São Paulo/SP", "Campinas/SP", "Goiânia/GO", "Cuiabá/MT",
                                                "Campo Grande/MS", "Belo Horizonte/MG", "Uberlândia/MG",
                                                "Curitiba/PR", "Londrina/PR", "Porto Alegre/RS", "Brasília/DF",
                                                "Salvador/BA", "Recife/PE", "Fortaleza/CE", "Belém/PA",
                                                "Manaus/AM", "Rio de Janeiro/RJ", "Vitória/ES", "Palmas/TO",
                                                "Porto Velho/RO"};
    return v;
}

const std::vector<const char *> &farms()
{
    // The property name comes first, then a spaced hyphen, then the town and state in the same
    // form as cities(). Splitting at " - " before splitting at the slash recovers all three parts.
    static const std::vector<const char *> v = {
        "Fazenda Santa Luzia - Barra do Garças/MT", "Fazenda Boa Vista - Rio Verde/GO",
        "Fazenda Três Irmãos - Aquidauana/MS",      "Fazenda São Bento - Araguaína/TO",
        "Fazenda Lagoa Seca - Cáceres/MT",          "Fazenda Estância Velha - Alegrete/RS",
        "Agropecuária Rio Claro - Jataí/GO",        "Fazenda Bom Retiro - Paragominas/PA",
        "Fazenda Santa Fé - Naviraí/MS",            "Fazenda Cachoeira - Água Boa/MT"};
    return v;
}

const std::vector<const char *> &regions()
{
    // These are broader areas without a state suffix, so the splitting that suits cities() does
    // not apply. The last two entries are export destinations, not parts of Brazil.
    static const std::vector<const char *> v = {"Sul", "Sudeste", "Centro-Oeste", "Nordeste",
                                                "Norte", "Grande São Paulo", "Exportação Ásia", "Exportação Europa"};
    return v;
}

// Codes are unique and kept in ascending order, with the number padded to five digits. A lookup by
// text must use the padded form, "ORA-00942" and not "ORA-942".
const std::vector<ErrorMessage> &errorMessages()
{
    // The texts after the code are Portuguese, Spanish and English, in that order. Rows with only
    // the Portuguese text leave the later members to their defaults, so a reader of those members
    // has to allow for a missing translation. The rows with three texts repeat the code in
    // parentheses in each language; the single-text rows do not.
    static const std::vector<ErrorMessage> v = {
        {"ORA-00001", "Registro já cadastrado. Verifique os dados informados."},
        {"ORA-00054", "O registro está sendo alterado por outro usuário. Tente novamente em instantes."},
        {"ORA-00904", "Erro interno: coluna inexistente na consulta. Informe o suporte. (ORA-00904)",
         "Error interno: columna inexistente en la consulta. Informe al soporte. (ORA-00904)",
         "Internal error: the query names a column that does not exist. Contact support. (ORA-00904)"},
        {"ORA-00932", "O valor informado não é do tipo do campo pesquisado. (ORA-00932)",
         "El valor informado no es del tipo del campo buscado. (ORA-00932)",
         "The value entered is not of the type of the field searched. (ORA-00932)"},
        {"ORA-00942", "Erro interno: tabela ou visão inexistente. Informe o suporte."},
        {"ORA-01013", "Operação cancelada pelo usuário."},
        {"ORA-01017", "Usuário ou senha inválidos. Acesso negado."},
        {"ORA-01400", "Campo obrigatório não informado."},
        {"ORA-01426", "Número grande demais para o campo pesquisado. (ORA-01426)",
         "Número demasiado grande para el campo buscado. (ORA-01426)",
         "The number is too large for the field searched. (ORA-01426)"},
        {"ORA-01476", "Divisão por zero no cálculo da consulta. (ORA-01476)",
         "División por cero en el cálculo de la consulta. (ORA-01476)",
         "Division by zero in the query's calculation. (ORA-01476)"},
        {"ORA-01722", "Número inválido: informe somente algarismos. (ORA-01722)",
         "Número inválido: informe solo dígitos. (ORA-01722)",
         "Invalid number: enter digits only. (ORA-01722)"},
        {"ORA-01830", "Data com caracteres a mais. Use DD/MM/AAAA. (ORA-01830)",
         "Fecha con caracteres de más. Use DD/MM/AAAA. (ORA-01830)",
         "The date has characters too many. Use DD/MM/YYYY. (ORA-01830)"},
        {"ORA-01839", "Data inválida: o dia não existe nesse mês. (ORA-01839)",
         "Fecha inválida: el día no existe en ese mes. (ORA-01839)",
         "Invalid date: the day does not exist in that month. (ORA-01839)"},
        {"ORA-01840", "Data incompleta. Use DD/MM/AAAA. (ORA-01840)",
         "Fecha incompleta. Use DD/MM/AAAA. (ORA-01840)",
         "The date is incomplete. Use DD/MM/YYYY. (ORA-01840)"},
        {"ORA-01841", "Ano inválido na data informada. (ORA-01841)",
         "Año inválido en la fecha informada. (ORA-01841)",
         "Invalid year in the date entered. (ORA-01841)"},
        {"ORA-01843", "Mês inválido na data informada. (ORA-01843)",
         "Mes inválido en la fecha informada. (ORA-01843)",
         "Invalid month in the date entered. (ORA-01843)"},
        {"ORA-01847", "Dia inválido na data informada. (ORA-01847)",
         "Día inválido en la fecha informada. (ORA-01847)",
         "Invalid day in the date entered. (ORA-01847)"},
        {"ORA-01849", "Hora inválida na data informada. (ORA-01849)",
         "Hora inválida en la fecha informada. (ORA-01849)",
         "Invalid hour in the date entered. (ORA-01849)"},
        {"ORA-01850", "Hora inválida na data informada. (ORA-01850)",
         "Hora inválida en la fecha informada. (ORA-01850)",
         "Invalid hour in the date entered. (ORA-01850)"},
        {"ORA-01851", "Minutos inválidos na data informada. (ORA-01851)",
         "Minutos inválidos en la fecha informada. (ORA-01851)",
         "Invalid minutes in the date entered. (ORA-01851)"},
        {"ORA-01852", "Segundos inválidos na data informada. (ORA-01852)",
         "Segundos inválidos en la fecha informada. (ORA-01852)",
         "Invalid seconds in the date entered. (ORA-01852)"},
        {"ORA-01858", "Data inválida: informe somente números, no formato DD/MM/AAAA. (ORA-01858)",
         "Fecha inválida: informe solo números, con el formato DD/MM/AAAA. (ORA-01858)",
         "Invalid date: enter numbers only, as DD/MM/YYYY. (ORA-01858)"},
        {"ORA-01861", "Data em formato inválido. Use DD/MM/AAAA. (ORA-01861)",
         "Fecha con formato inválido. Use DD/MM/AAAA. (ORA-01861)",
         "The date is not in a valid format. Use DD/MM/YYYY. (ORA-01861)"},
        {"ORA-01919", "Papel de banco de dados inexistente. Informe o suporte."},
        {"ORA-01979", "Senha do papel de banco de dados inválida. Informe o suporte."},
        {"ORA-02291", "Registro relacionado não encontrado."},
        {"ORA-02292", "Registro não pode ser excluído: existem registros dependentes."},
        {"ORA-03001", "Operação não suportada pelo banco de dados. Informe o suporte."},
        {"ORA-03113", "A conexão com o banco de dados foi perdida. Entre novamente no sistema."},
        {"ORA-06502", "Valor inválido para a operação. (ORA-06502)", "Valor inválido para la operación. (ORA-06502)",
         "Invalid value for the operation. (ORA-06502)"},
        {"ORA-06550", "Erro interno em bloco PL/SQL. Informe o suporte."},
        {"ORA-12154", "Banco de dados não encontrado. Verifique a configuração da conexão."},
    };
    return v;
}

// Returns a complete 24-bit BMP file: a 54-byte header followed by the pixel rows. Colours are
// given as 0xRRGGBB and the top byte is ignored. Both dimensions must be positive and small enough
// for the total size to fit in an int, since neither is checked.
QByteArray bitmapLogo(int width, int height, std::uint32_t background, std::uint32_t emblem)
{
    // BMP rows must occupy a multiple of four bytes. A width of 10 needs 30 bytes of pixels, and
    // (30 + 3) & ~3 rounds that up to 32.
    const int rowBytes = (width * 3 + 3) & ~3;
    const int imageSize = rowBytes * height;
    // Zero filling matters: the row padding and the header fields not written below, including the
    // compression field where 0 means uncompressed, rely on it.
    QByteArray b(54 + imageSize, '\0');
    // Both helpers write the lowest byte first, as BMP requires, whatever the byte order of the
    // machine.
    auto put16 = [&b](int at, int v) {
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&b](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    // Total file size, header included: a 10 by 10 image gives 54 + 32 * 10 = 374.
    put32(2, static_cast<std::uint32_t>(b.size()));
    // Offset of the first pixel byte: the 14-byte file header plus the 40-byte information header
    // whose own length is written next.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    // A positive height means rows are stored bottom first, so y = 0 in the loop below is the
    // lowest row on screen.
    put32(22, static_cast<std::uint32_t>(height));
    // The format requires one colour plane; the next field sets 24 bits per pixel, which matches
    // the three bytes written for each pixel.
    put16(26, 1);
    put16(28, 24);
    put32(34, static_cast<std::uint32_t>(imageSize));
    // Horizontal and vertical resolution in pixels per metre; 2835 is about 72 dots per inch.
    put32(38, 2835);
    put32(42, 2835);
    const int cx = width / 2, cy = height / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Scaling the horizontal distance by height / width makes the emblem a diamond
            // stretched to the image's proportions. Multiplying before dividing keeps precision in
            // integer arithmetic. At 120 by 60 the limit is 20, so the diamond reaches 39 pixels
            // to each side of the centre and 19 above and below.
            const int dist = std::abs(x - cx) * height / std::max(1, width) + std::abs(y - cy);
            // The frame is two pixels thick, so an image four pixels or less in either direction
            // consists entirely of the emblem colour.
            const bool border = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            const std::uint32_t c = (border || dist < height / 3) ? emblem : background;
            // Rows advance by the padded length, not width * 3; otherwise each row would start too
            // early and the picture would slant.
            const int at = 54 + y * rowBytes + x * 3;
            b[at] = static_cast<char>(c & 0xFF);             // blue
            b[at + 1] = static_cast<char>((c >> 8) & 0xFF);  // green
            b[at + 2] = static_cast<char>((c >> 16) & 0xFF); // red
        }
    }
    return b;
}

} // namespace hostdb::demo
