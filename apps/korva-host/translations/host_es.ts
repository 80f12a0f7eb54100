<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="pt_BR">
<context>
    <name>host::HostWindow</name>
    <message>
        <source>&amp;Arquivo</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>&amp;Relatórios</source>
        <translation>&amp;Informes</translation>
    </message>
    <message>
        <source>Relatórios &amp;gt; </source>
        <translation>Informes &amp;gt; </translation>
    </message>
</context>
<context>
    <name>plugin::ReportPlugin</name>
    <message>
        <source>Relatório de Expedição</source>
        <translation>Informe de expedición</translation>
    </message>
    <message>
        <source>Relatório de &amp;Expedição...</source>
        <translation>Informe de &amp;expedición...</translation>
    </message>
    <message>
        <source>Relatório de Expedição (&amp;não modal)</source>
        <translation>Informe de expedición (&amp;no modal)</translation>
    </message>
    <message>
        <source>Rastreio de Lote</source>
        <translation>Rastreo de lote</translation>
    </message>
    <message>
        <source>&amp;Rastreio de Lote...</source>
        <translation>&amp;Rastreo de lote...</translation>
    </message>
    <message>
        <source>Rastreio de Lote (não mo&amp;dal)</source>
        <translation>Rastreo de lote (no mo&amp;dal)</translation>
    </message>
    <message>
        <source>Relação de Empresas</source>
        <translation>Lista de empresas</translation>
    </message>
    <message>
        <source>Relação de Em&amp;presas...</source>
        <translation>Lista de em&amp;presas...</translation>
    </message>
    <message>
        <source>Relação de Empresas (não modal)</source>
        <translation>Lista de empresas (no modal)</translation>
    </message>
</context>
</TS>
