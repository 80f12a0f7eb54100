<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>trace::Layout</name>
    <message>
        <source>Rastreio de Lote</source>
        <translation>Lot trace</translation>
    </message>
    <message>
        <source>Pedido</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>Romaneio</source>
        <translation>Manifest</translation>
    </message>
    <message>
        <source>Nota fiscal</source>
        <translation>Invoice</translation>
    </message>
    <message>
        <source>Expedição</source>
        <translation>Shipped</translation>
    </message>
    <message>
        <source>Produto</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Caixa</source>
        <translation>Box</translation>
    </message>
    <message>
        <source>Rastreabilidade</source>
        <translation>Traceability</translation>
    </message>
    <message>
        <source>Ligação</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Lote</source>
        <translation>Lot</translation>
    </message>
    <message>
        <source>Caixas</source>
        <translation>Boxes</translation>
    </message>
    <message>
        <source>Peças</source>
        <translation>Pieces</translation>
    </message>
    <message>
        <source>Líquido</source>
        <translation>Net</translation>
    </message>
    <message>
        <source>Bruto</source>
        <translation>Gross</translation>
    </message>
    <message>
        <source>Pesquisa:</source>
        <translation>Search:</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Cliente:</source>
        <translation>Customer:</translation>
    </message>
    <message>
        <source>Total do cliente</source>
        <translation>Customer total</translation>
    </message>
    <message>
        <source>Balanço de massa dos abates rastreados</source>
        <translation>Mass balance of the slaughters traced</translation>
    </message>
</context>
<context>
    <name>trace::TF_RastreioLote</name>
    <message>
        <source>Rastreio de Lote</source>
        <translation>Lot trace</translation>
    </message>
    <message>
        <source>&amp;Empresa</source>
        <translation>&amp;Company</translation>
    </message>
    <message>
        <source>ex.: 1203, 1207</source>
        <translation>e.g. 1203, 1207</translation>
    </message>
    <message>
        <source>&amp;Lotes de abate</source>
        <translation>Slaughter &amp;lots</translation>
    </message>
    <message>
        <source>Busca Lotes de Abate (F3)</source>
        <translation>Find slaughter lots (F3)</translation>
    </message>
    <message>
        <source>Data de &amp;abate</source>
        <translation>&amp;Slaughter date</translation>
    </message>
    <message>
        <source>a</source>
        <translation>to</translation>
    </message>
    <message>
        <source>parte do nome da fazenda ou do produtor</source>
        <translation>part of the farm&apos;s or the producer&apos;s name</translation>
    </message>
    <message>
        <source>&amp;Origem (fazenda)</source>
        <translation>&amp;Origin (farm)</translation>
    </message>
    <message>
        <source>Data de &amp;produção</source>
        <translation>&amp;Production date</translation>
    </message>
    <message>
        <source>Cód. &amp;rastreabilidade</source>
        <translation>&amp;Traceability code</translation>
    </message>
    <message>
        <source>Ordem de pro&amp;dução</source>
        <translation>Pro&amp;duction order</translation>
    </message>
    <message>
        <source>Busca Ordens de Produção (F3)</source>
        <translation>Find production orders (F3)</translation>
    </message>
    <message>
        <source>No. &amp;caixa</source>
        <translation>&amp;Box no.</translation>
    </message>
    <message>
        <source>Pedido de ve&amp;nda</source>
        <translation>Sales or&amp;der</translation>
    </message>
    <message>
        <source>Nota &amp;fiscal</source>
        <translation>In&amp;voice</translation>
    </message>
    <message>
        <source>Uma linha por cai&amp;xa</source>
        <translation>One line per bo&amp;x</translation>
    </message>
    <message>
        <source>A&amp;mpliar para o abate de origem</source>
        <translation>&amp;Widen to the slaughter of origin</translation>
    </message>
    <message>
        <source>Da caixa, do código, do pedido ou da nota informados: acha os lotes e dias de abate e rastreia todos os clientes</source>
        <translation>From the box, code, sales order or invoice entered: finds the slaughter lots and days and traces every customer</translation>
    </message>
    <message>
        <source>Pedido</source>
        <translation>Sales order</translation>
    </message>
    <message>
        <source>Nota fiscal</source>
        <translation>Invoice</translation>
    </message>
    <message>
        <source>%1: Código inválido!!!</source>
        <translation>%1: Invalid code!!!</translation>
    </message>
    <message>
        <source>Avisos aos clien&amp;tes...</source>
        <translation>&amp;Notices to customers...</translation>
    </message>
    <message>
        <source>Grava em uma pasta um aviso em PDF por cliente que recebeu caixas do rastreio</source>
        <translation>Writes to a folder one PDF notice per customer who received boxes of the trace</translation>
    </message>
    <message>
        <source>Pasta dos avisos aos clientes</source>
        <translation>Folder for the customer notices</translation>
    </message>
</context>
<context>
    <name>trace::Texts</name>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>(produto inexistente)</source>
        <translation>(product missing)</translation>
    </message>
    <message>
        <source>caixa</source>
        <translation>box</translation>
    </message>
    <message>
        <source>caixas</source>
        <translation>boxes</translation>
    </message>
    <message>
        <source>%1: produzido %2; expedido %3; vendido não expedido %4; não vendido (na planta) %5; sem destino %6; contabilizado %7%</source>
        <translation>%1: produced %2; shipped %3; sold not shipped %4; not sold (at the plant) %5; unaccounted %6; accounted for %7%</translation>
    </message>
    <message>
        <source>Balanço de massa: o rastreio não parte de um abate (lote, data de abate, origem); use --ampliar para o balanço dos abates das caixas</source>
        <translation>Mass balance: the trace does not start from a slaughter (lot, slaughter date, origin); widen it for the balance of the boxes&apos; slaughters</translation>
    </message>
    <message>
        <source>Balanço de massa, ligação certa (Lote)</source>
        <translation>Mass balance, certain link (Lot)</translation>
    </message>
    <message>
        <source>Balanço de massa, ligação possível (Data de abate, Ordem de produção)</source>
        <translation>Mass balance, possible link (Slaughter date, Production order)</translation>
    </message>
    <message>
        <source>Balanço de massa, em tudo: </source>
        <translation>Mass balance, overall: </translation>
    </message>
    <message>
        <source>Sem destino: lote de entrada %1, caixa %2, %3, %4 (%5; item de venda %6 %7)</source>
        <translation>Unaccounted: entry lot %1, box %2, %3, %4 (%5; sales item %6 %7)</translation>
    </message>
    <message>
        <source>possível</source>
        <translation>possible</translation>
    </message>
    <message>
        <source>inexistente</source>
        <translation>missing</translation>
    </message>
    <message>
        <source>sem pedido</source>
        <translation>without an order</translation>
    </message>
    <message>
        <source>%1 a %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>%1: Código inválido!!!</source>
        <translation>%1: Invalid code!!!</translation>
    </message>
    <message>
        <source>%1: a data inicial é maior que a final!!!</source>
        <translation>%1: the start date is after the end date!!!</translation>
    </message>
    <message>
        <source>Lote de abate inválido: &quot;%1&quot; (informe números separados por vírgula).</source>
        <translation>Invalid slaughter lot: &quot;%1&quot; (enter numbers separated by commas).</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Informe ao menos um filtro além da empresa: lote, data de abate, origem, data de produção, rastreabilidade, ordem de produção, caixa, pedido ou nota fiscal.</source>
        <translation>Enter at least one filter besides the company: lot, slaughter date, origin, production date, traceability, production order, box, sales order or invoice.</translation>
    </message>
    <message>
        <source>Lote de abate</source>
        <translation>Slaughter lot</translation>
    </message>
    <message>
        <source>Data de abate</source>
        <translation>Slaughter date</translation>
    </message>
    <message>
        <source>Data de produção</source>
        <translation>Production date</translation>
    </message>
    <message>
        <source>Ordem de produção</source>
        <translation>Production order</translation>
    </message>
    <message>
        <source>Pedido</source>
        <translation>Sales order</translation>
    </message>
    <message>
        <source>Nota fiscal</source>
        <translation>Invoice</translation>
    </message>
    <message>
        <source>Origem: informe ao menos %1 letras do nome da fazenda!!!</source>
        <translation>Origin: enter at least %1 letters of the farm&apos;s name!!!</translation>
    </message>
    <message>
        <source>Ampliar para o abate de origem: informe a caixa, o código de rastreabilidade, o pedido, a nota fiscal, a ordem de produção ou a data de produção de onde partir!!!</source>
        <translation>Widen to the slaughter of origin: enter the box, the traceability code, the sales order, the invoice, the production order or the production date to start from!!!</translation>
    </message>
    <message>
        <source>Lotes de abate</source>
        <translation>Slaughter lots</translation>
    </message>
    <message>
        <source>Data de abate: </source>
        <translation>Slaughter date: </translation>
    </message>
    <message>
        <source>Origem contendo &quot;%1&quot;</source>
        <translation>Origin containing &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Data de produção: </source>
        <translation>Production date: </translation>
    </message>
    <message>
        <source>Rastreabilidade: </source>
        <translation>Traceability: </translation>
    </message>
    <message>
        <source>Ordem de produção: %1</source>
        <translation>Production order: %1</translation>
    </message>
    <message>
        <source>Caixa: </source>
        <translation>Box: </translation>
    </message>
    <message>
        <source>Pedido: %1</source>
        <translation>Sales order: %1</translation>
    </message>
    <message>
        <source>Nota fiscal: %1</source>
        <translation>Invoice: %1</translation>
    </message>
    <message>
        <source>Dias de abate: </source>
        <translation>Slaughter days: </translation>
    </message>
    <message>
        <source>Ampliado para o abate de origem</source>
        <translation>Widened to the slaughter of origin</translation>
    </message>
    <message>
        <source>cliente</source>
        <translation>customer</translation>
    </message>
    <message>
        <source>clientes</source>
        <translation>customers</translation>
    </message>
    <message>
        <source>Por ligação (Lote: certa; Data de abate e Ordem de produção: mesmo dia de abate, possível): </source>
        <translation>By link (Lot: certain; Slaughter date and Production order: same slaughter day, possible): </translation>
    </message>
    <message>
        <source>Ainda não expedido: %1 (listadas à parte, ao fim, com o pedido): bloqueie-as</source>
        <translation>Not shipped yet: %1 (listed apart, at the end, with the order): hold them</translation>
    </message>
    <message>
        <source>Fora do seu acesso: %1 (sem nomes); a lista está incompleta: peça o rastreio a quem vê todas as regiões e equipes de venda</source>
        <translation>Outside your access: %1 (no names); the list is incomplete: ask someone who sees every region and sales team for the trace</translation>
    </message>
    <message>
        <source>Nenhuma caixa encontrada para %1.</source>
        <translation>No box found for %1.</translation>
    </message>
    <message>
        <source>Sem ligação com nenhum abate (sem quarteio, sem data de abate no lote de entrada nem na ordem de produção): nada a ampliar para %1.</source>
        <translation>No link to any slaughter (no quartering, no slaughter date on the entry lot or the production order): nothing to widen for %1.</translation>
    </message>
    <message>
        <source>Empresa: selecione a empresa!!!</source>
        <translation>Company: select the company!!!</translation>
    </message>
    <message>
        <source>Empresa: a empresa %1 não está liberada para o usuário!!!</source>
        <translation>Company: company %1 is not granted to the user!!!</translation>
    </message>
    <message>
        <source>Ampliado para: </source>
        <translation>Widened to: </translation>
    </message>
    <message>
        <source>Expedido: %1, %2, %3 líquidos (%4 brutos), %5</source>
        <translation>Shipped: %1, %2, %3 net (%4 gross), %5</translation>
    </message>
    <message>
        <source>peça</source>
        <translation>piece</translation>
    </message>
    <message>
        <source>peças</source>
        <translation>pieces</translation>
    </message>
    <message>
        <source>Usuário: </source>
        <translation>User: </translation>
    </message>
    <message>
        <source>Rastreio de Lote</source>
        <translation>Lot trace</translation>
    </message>
    <message>
        <source>Nenhuma caixa expedida encontrada para %1.</source>
        <translation>No shipped box found for %1.</translation>
    </message>
    <message>
        <source>ainda não expedido %1</source>
        <translation>not shipped yet %1</translation>
    </message>
    <message>
        <source>fora do acesso %1</source>
        <translation>outside access %1</translation>
    </message>
    <message>
        <source>sem balanço</source>
        <translation>no balance</translation>
    </message>
    <message>
        <source>Expedido</source>
        <translation>Shipped</translation>
    </message>
    <message>
        <source>Ainda não expedido (pedido sem romaneio ou caixa sem saída): bloqueie estas caixas</source>
        <translation>Not shipped yet (order without a manifest or box not moved out): hold these boxes</translation>
    </message>
    <message>
        <source>Lote</source>
        <translation>Lot</translation>
    </message>
    <message>
        <source>Sem ligação</source>
        <translation>No link</translation>
    </message>
    <message>
        <source>Registro: %1 por %2 em %3, %4 s até esta página; caixas: %5; balanço contabilizado: %6</source>
        <translation>Record: %1 by %2 on %3, %4 s up to this page; boxes: %5; balance accounted for: %6</translation>
    </message>
</context>
</TS>
