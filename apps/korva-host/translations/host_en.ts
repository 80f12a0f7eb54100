<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>host::HostWindow</name>
    <message>
        <source>&amp;Arquivo</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>&amp;Relatórios</source>
        <translation>&amp;Reports</translation>
    </message>
    <message>
        <source>Relatórios &amp;gt; </source>
        <translation>Reports &amp;gt; </translation>
    </message>
</context>
<context>
    <name>plugin::ReportPlugin</name>
    <message>
        <source>Relatório de Expedição</source>
        <translation>Shipping report</translation>
    </message>
    <message>
        <source>Relatório de &amp;Expedição...</source>
        <translation>Shipping r&amp;eport...</translation>
    </message>
    <message>
        <source>Relatório de Expedição (&amp;não modal)</source>
        <translation>Shipping report (&amp;non-modal)</translation>
    </message>
    <message>
        <source>Rastreio de Lote</source>
        <translation>Lot trace</translation>
    </message>
    <message>
        <source>&amp;Rastreio de Lote...</source>
        <translation>Lot t&amp;race...</translation>
    </message>
    <message>
        <source>Rastreio de Lote (não mo&amp;dal)</source>
        <translation>Lot trace (non-mo&amp;dal)</translation>
    </message>
    <message>
        <source>Relação de Empresas</source>
        <translation>Company list</translation>
    </message>
    <message>
        <source>Relação de Em&amp;presas...</source>
        <translation>Company &amp;list...</translation>
    </message>
    <message>
        <source>Relação de Empresas (não modal)</source>
        <translation>Company list (non-modal)</translation>
    </message>
</context>
</TS>
