<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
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
        <translation>part of the farm's or the producer's name</translation>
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
</context>
</TS>
