<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="pt_BR">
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
</context>
</TS>
