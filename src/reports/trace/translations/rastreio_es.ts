<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="pt_BR">
<context>
    <name>trace::Layout</name>
    <message>
        <source>Rastreio de Lote</source>
        <translation>Rastreo de lote</translation>
    </message>
    <message>
        <source>Pedido</source>
        <translation>Pedido</translation>
    </message>
    <message>
        <source>Romaneio</source>
        <translation>Manifiesto</translation>
    </message>
    <message>
        <source>Nota fiscal</source>
        <translation>Factura</translation>
    </message>
    <message>
        <source>Expedição</source>
        <translation>Expedición</translation>
    </message>
    <message>
        <source>Produto</source>
        <translation>Producto</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Caixa</source>
        <translation>Caja</translation>
    </message>
    <message>
        <source>Rastreabilidade</source>
        <translation>Trazabilidad</translation>
    </message>
    <message>
        <source>Ligação</source>
        <translation>Vínculo</translation>
    </message>
    <message>
        <source>Lote</source>
        <translation>Lote</translation>
    </message>
    <message>
        <source>Caixas</source>
        <translation>Cajas</translation>
    </message>
    <message>
        <source>Peças</source>
        <translation>Piezas</translation>
    </message>
    <message>
        <source>Líquido</source>
        <translation>Neto</translation>
    </message>
    <message>
        <source>Bruto</source>
        <translation>Bruto</translation>
    </message>
    <message>
        <source>Pesquisa:</source>
        <translation>Búsqueda:</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Cliente:</source>
        <translation>Cliente:</translation>
    </message>
    <message>
        <source>Total do cliente</source>
        <translation>Total del cliente</translation>
    </message>
    <message>
        <source>Balanço de massa dos abates rastreados</source>
        <translation>Balance de masa de las faenas rastreadas</translation>
    </message>
</context>
<context>
    <name>trace::TF_RastreioLote</name>
    <message>
        <source>Rastreio de Lote</source>
        <translation>Rastreo de lote</translation>
    </message>
    <message>
        <source>&amp;Empresa</source>
        <translation>&amp;Empresa</translation>
    </message>
    <message>
        <source>ex.: 1203, 1207</source>
        <translation>ej.: 1203, 1207</translation>
    </message>
    <message>
        <source>&amp;Lotes de abate</source>
        <translation>&amp;Lotes de faena</translation>
    </message>
    <message>
        <source>Busca Lotes de Abate (F3)</source>
        <translation>Buscar lotes de faena (F3)</translation>
    </message>
    <message>
        <source>Data de &amp;abate</source>
        <translation>Fecha de &amp;faena</translation>
    </message>
    <message>
        <source>a</source>
        <translation>a</translation>
    </message>
    <message>
        <source>parte do nome da fazenda ou do produtor</source>
        <translation>parte del nombre del campo o del productor</translation>
    </message>
    <message>
        <source>&amp;Origem (fazenda)</source>
        <translation>&amp;Origen (campo)</translation>
    </message>
    <message>
        <source>Data de &amp;produção</source>
        <translation>Fecha de &amp;producción</translation>
    </message>
    <message>
        <source>Cód. &amp;rastreabilidade</source>
        <translation>Cód. &amp;trazabilidad</translation>
    </message>
    <message>
        <source>Ordem de pro&amp;dução</source>
        <translation>Orden de pro&amp;ducción</translation>
    </message>
    <message>
        <source>Busca Ordens de Produção (F3)</source>
        <translation>Buscar órdenes de producción (F3)</translation>
    </message>
    <message>
        <source>No. &amp;caixa</source>
        <translation>N.º de &amp;caja</translation>
    </message>
    <message>
        <source>Pedido de ve&amp;nda</source>
        <translation>Pedido de ve&amp;nta</translation>
    </message>
    <message>
        <source>Nota &amp;fiscal</source>
        <translation>&amp;Factura</translation>
    </message>
    <message>
        <source>Uma linha por cai&amp;xa</source>
        <translation>Una línea por ca&amp;ja</translation>
    </message>
    <message>
        <source>A&amp;mpliar para o abate de origem</source>
        <translation>A&amp;mpliar a la faena de origen</translation>
    </message>
    <message>
        <source>Da caixa, do código, do pedido ou da nota informados: acha os lotes e dias de abate e rastreia todos os clientes</source>
        <translation>De la caja, el código, el pedido o la factura informados: halla los lotes y días de faena y rastrea todos los clientes</translation>
    </message>
    <message>
        <source>Pedido</source>
        <translation>Pedido</translation>
    </message>
    <message>
        <source>Nota fiscal</source>
        <translation>Factura</translation>
    </message>
    <message>
        <source>%1: Código inválido!!!</source>
        <translation>%1: ¡¡¡Código inválido!!!</translation>
    </message>
    <message>
        <source>Avisos aos clien&amp;tes...</source>
        <translation>&amp;Avisos a los clientes...</translation>
    </message>
    <message>
        <source>Grava em uma pasta um aviso em PDF por cliente que recebeu caixas do rastreio</source>
        <translation>Graba en una carpeta un aviso en PDF por cada cliente que recibió cajas del rastreo</translation>
    </message>
    <message>
        <source>Pasta dos avisos aos clientes</source>
        <translation>Carpeta de los avisos a los clientes</translation>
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
        <translation>(producto inexistente)</translation>
    </message>
    <message>
        <source>caixa</source>
        <translation>caja</translation>
    </message>
    <message>
        <source>caixas</source>
        <translation>cajas</translation>
    </message>
    <message>
        <source>%1: produzido %2; expedido %3; vendido não expedido %4; não vendido (na planta) %5; sem destino %6; contabilizado %7%</source>
        <translation>%1: producido %2; expedido %3; vendido no expedido %4; no vendido (en planta) %5; sin destino %6; contabilizado %7%</translation>
    </message>
    <message>
        <source>Balanço de massa: o rastreio não parte de um abate (lote, data de abate, origem); use --ampliar para o balanço dos abates das caixas</source>
        <translation>Balance de masa: el rastreo no parte de una faena (lote, fecha de faena, origen); amplíelo para el balance de las faenas de las cajas</translation>
    </message>
    <message>
        <source>Balanço de massa, ligação certa (Lote)</source>
        <translation>Balance de masa, vínculo cierto (Lote)</translation>
    </message>
    <message>
        <source>Balanço de massa, ligação possível (Data de abate, Ordem de produção)</source>
        <translation>Balance de masa, vínculo posible (Fecha de faena, Orden de producción)</translation>
    </message>
    <message>
        <source>Balanço de massa, em tudo: </source>
        <translation>Balance de masa, en total: </translation>
    </message>
    <message>
        <source>Sem destino: lote de entrada %1, caixa %2, %3, %4 (%5; item de venda %6 %7)</source>
        <translation>Sin destino: lote de entrada %1, caja %2, %3, %4 (%5; ítem de venta %6 %7)</translation>
    </message>
    <message>
        <source>possível</source>
        <translation>posible</translation>
    </message>
    <message>
        <source>inexistente</source>
        <translation>inexistente</translation>
    </message>
    <message>
        <source>sem pedido</source>
        <translation>sin pedido</translation>
    </message>
    <message>
        <source>%1 a %2</source>
        <translation>%1 a %2</translation>
    </message>
    <message>
        <source>%1: Código inválido!!!</source>
        <translation>%1: ¡¡¡Código inválido!!!</translation>
    </message>
    <message>
        <source>%1: a data inicial é maior que a final!!!</source>
        <translation>%1: ¡¡¡la fecha inicial es posterior a la final!!!</translation>
    </message>
    <message>
        <source>Lote de abate inválido: &quot;%1&quot; (informe números separados por vírgula).</source>
        <translation>Lote de faena inválido: &quot;%1&quot; (informe números separados por coma).</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Informe ao menos um filtro além da empresa: lote, data de abate, origem, data de produção, rastreabilidade, ordem de produção, caixa, pedido ou nota fiscal.</source>
        <translation>Informe al menos un filtro además de la empresa: lote, fecha de faena, origen, fecha de producción, trazabilidad, orden de producción, caja, pedido o factura.</translation>
    </message>
    <message>
        <source>Lote de abate</source>
        <translation>Lote de faena</translation>
    </message>
    <message>
        <source>Data de abate</source>
        <translation>Fecha de faena</translation>
    </message>
    <message>
        <source>Data de produção</source>
        <translation>Fecha de producción</translation>
    </message>
    <message>
        <source>Ordem de produção</source>
        <translation>Orden de producción</translation>
    </message>
    <message>
        <source>Pedido</source>
        <translation>Pedido</translation>
    </message>
    <message>
        <source>Nota fiscal</source>
        <translation>Factura</translation>
    </message>
    <message>
        <source>Origem: informe ao menos %1 letras do nome da fazenda!!!</source>
        <translation>Origen: ¡¡¡informe al menos %1 letras del nombre de la estancia!!!</translation>
    </message>
    <message>
        <source>Ampliar para o abate de origem: informe a caixa, o código de rastreabilidade, o pedido, a nota fiscal, a ordem de produção ou a data de produção de onde partir!!!</source>
        <translation>Ampliar a la faena de origen: ¡¡¡informe la caja, el código de trazabilidad, el pedido, la factura, la orden de producción o la fecha de producción de donde partir!!!</translation>
    </message>
    <message>
        <source>Lotes de abate</source>
        <translation>Lotes de faena</translation>
    </message>
    <message>
        <source>Data de abate: </source>
        <translation>Fecha de faena: </translation>
    </message>
    <message>
        <source>Origem contendo &quot;%1&quot;</source>
        <translation>Origen que contiene &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Data de produção: </source>
        <translation>Fecha de producción: </translation>
    </message>
    <message>
        <source>Rastreabilidade: </source>
        <translation>Trazabilidad: </translation>
    </message>
    <message>
        <source>Ordem de produção: %1</source>
        <translation>Orden de producción: %1</translation>
    </message>
    <message>
        <source>Caixa: </source>
        <translation>Caja: </translation>
    </message>
    <message>
        <source>Pedido: %1</source>
        <translation>Pedido: %1</translation>
    </message>
    <message>
        <source>Nota fiscal: %1</source>
        <translation>Factura: %1</translation>
    </message>
    <message>
        <source>Dias de abate: </source>
        <translation>Días de faena: </translation>
    </message>
    <message>
        <source>Ampliado para o abate de origem</source>
        <translation>Ampliado a la faena de origen</translation>
    </message>
    <message>
        <source>cliente</source>
        <translation>cliente</translation>
    </message>
    <message>
        <source>clientes</source>
        <translation>clientes</translation>
    </message>
    <message>
        <source>Por ligação (Lote: certa; Data de abate e Ordem de produção: mesmo dia de abate, possível): </source>
        <translation>Por vínculo (Lote: cierto; Fecha de faena y Orden de producción: mismo día de faena, posible): </translation>
    </message>
    <message>
        <source>Ainda não expedido: %1 (listadas à parte, ao fim, com o pedido): bloqueie-as</source>
        <translation>Aún no expedido: %1 (listadas aparte, al final, con el pedido): bloquéelas</translation>
    </message>
    <message>
        <source>Fora do seu acesso: %1 (sem nomes); a lista está incompleta: peça o rastreio a quem vê todas as regiões e equipes de venda</source>
        <translation>Fuera de su acceso: %1 (sin nombres); la lista está incompleta: pida el rastreo a quien ve todas las regiones y equipos de venta</translation>
    </message>
    <message>
        <source>Nenhuma caixa encontrada para %1.</source>
        <translation>Ninguna caja encontrada para %1.</translation>
    </message>
    <message>
        <source>Sem ligação com nenhum abate (sem quarteio, sem data de abate no lote de entrada nem na ordem de produção): nada a ampliar para %1.</source>
        <translation>Sin vínculo con ninguna faena (sin cuarteo, sin fecha de faena en el lote de entrada ni en la orden de producción): nada que ampliar para %1.</translation>
    </message>
    <message>
        <source>Empresa: selecione a empresa!!!</source>
        <translation>Empresa: ¡¡¡seleccione la empresa!!!</translation>
    </message>
    <message>
        <source>Empresa: a empresa %1 não está liberada para o usuário!!!</source>
        <translation>Empresa: ¡¡¡la empresa %1 no está habilitada para el usuario!!!</translation>
    </message>
    <message>
        <source>Ampliado para: </source>
        <translation>Ampliado a: </translation>
    </message>
    <message>
        <source>Expedido: %1, %2, %3 líquidos (%4 brutos), %5</source>
        <translation>Expedido: %1, %2, %3 netos (%4 brutos), %5</translation>
    </message>
    <message>
        <source>peça</source>
        <translation>pieza</translation>
    </message>
    <message>
        <source>peças</source>
        <translation>piezas</translation>
    </message>
    <message>
        <source>Usuário: </source>
        <translation>Usuario: </translation>
    </message>
    <message>
        <source>Rastreio de Lote</source>
        <translation>Rastreo de lote</translation>
    </message>
    <message>
        <source>Nenhuma caixa expedida encontrada para %1.</source>
        <translation>Ninguna caja expedida encontrada para %1.</translation>
    </message>
    <message>
        <source>ainda não expedido %1</source>
        <translation>aún no expedido %1</translation>
    </message>
    <message>
        <source>fora do acesso %1</source>
        <translation>fuera del acceso %1</translation>
    </message>
    <message>
        <source>sem balanço</source>
        <translation>sin balance</translation>
    </message>
    <message>
        <source>Expedido</source>
        <translation>Expedido</translation>
    </message>
    <message>
        <source>Ainda não expedido (pedido sem romaneio ou caixa sem saída): bloqueie estas caixas</source>
        <translation>Aún no expedido (pedido sin manifiesto o caja sin salida): bloquee estas cajas</translation>
    </message>
    <message>
        <source>Lote</source>
        <translation>Lote</translation>
    </message>
    <message>
        <source>Sem ligação</source>
        <translation>Sin vínculo</translation>
    </message>
    <message>
        <source>Registro: %1 por %2 em %3, %4 s até esta página; caixas: %5; balanço contabilizado: %6</source>
        <translation>Registro: %1 por %2 el %3, %4 s hasta esta página; cajas: %5; balance contabilizado: %6</translation>
    </message>
</context>
</TS>
