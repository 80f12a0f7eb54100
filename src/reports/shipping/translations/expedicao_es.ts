<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="pt_BR">
<context>
    <name>reports::CheckFailure</name>
    <message>
        <source>Código inválido!!!</source>
        <translation>¡¡¡Código inválido!!!</translation>
    </message>
    <message>
        <source>É Necessário escolher uma das opções!!!</source>
        <translation>¡¡¡Es necesario elegir una de las opciones!!!</translation>
    </message>
    <message>
        <source>Data de Produção Inválida!!!</source>
        <translation>¡¡¡Fecha de producción inválida!!!</translation>
    </message>
    <message>
        <source>Data de Movimentação Inválida!!!</source>
        <translation>¡¡¡Fecha de movimiento inválida!!!</translation>
    </message>
    <message>
        <source>Data de Faturamento Inválida!!!</source>
        <translation>¡¡¡Fecha de facturación inválida!!!</translation>
    </message>
    <message>
        <source>É Necessário escolher mais uma das opções ou informar um número de Ordem de Produção!!!</source>
        <translation>¡¡¡Es necesario elegir una opción más o informar un número de orden de producción!!!</translation>
    </message>
    <message>
        <source>É Necessário informar ao menos uma Linha!!!</source>
        <translation>¡¡¡Es necesario informar al menos una línea!!!</translation>
    </message>
</context>
<context>
    <name>shipping::FilterState</name>
    <message>
        <source>&lt;Todas&gt;</source>
        <translation>&lt;Todas&gt;</translation>
    </message>
</context>
<context>
    <name>shipping::Layouts</name>
    <message>
        <source>Agente:</source>
        <translation>Repres.:</translation>
    </message>
    <message>
        <source>Cliente:</source>
        <translation>Cliente:</translation>
    </message>
    <message>
        <source>Conferência de Expedição - Analítico</source>
        <translation>Control de Expedición - Detallado</translation>
    </message>
    <message>
        <source>Conferência de Expedição - Sintético</source>
        <translation>Control de Expedición - Resumido</translation>
    </message>
    <message>
        <source>Container:</source>
        <translation>Contenedor:</translation>
    </message>
    <message>
        <source>Data Etiqueta:</source>
        <translation>Fecha Etiqueta:</translation>
    </message>
    <message>
        <source>Data Faturamento:</source>
        <translation>Fecha Factura:</translation>
    </message>
    <message>
        <source>Data do Pedido:</source>
        <translation>Fecha Pedido:</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Embalagem</source>
        <translation>Envasado</translation>
    </message>
    <message>
        <source>Empresa:</source>
        <translation>Empresa:</translation>
    </message>
    <message>
        <source>Faturamento:</source>
        <translation>Facturación:</translation>
    </message>
    <message>
        <source>Fecha Faena</source>
        <translation>Fecha Faena</translation>
    </message>
    <message>
        <source>Fecha Prod.</source>
        <translation>Fecha Prod.</translation>
    </message>
    <message>
        <source>Fecha vencimiento desde:.</source>
        <translation>Fecha vencimiento desde:.</translation>
    </message>
    <message>
        <source>Linha:</source>
        <translation>Línea:</translation>
    </message>
    <message>
        <source>Lote</source>
        <translation>Lote</translation>
    </message>
    <message>
        <source>Motorista:</source>
        <translation>Chofer:</translation>
    </message>
    <message>
        <source>Movimentação</source>
        <translation>Movimiento</translation>
    </message>
    <message>
        <source>Movimento:</source>
        <translation>Movimiento:</translation>
    </message>
    <message>
        <source>No. Etiqueta</source>
        <translation>N.º Etiqueta</translation>
    </message>
    <message>
        <source>Nota Fiscal:</source>
        <translation>Factura:</translation>
    </message>
    <message>
        <source>Nº Caixa:</source>
        <translation>N.º Caja:</translation>
    </message>
    <message>
        <source>Nº Peças</source>
        <translation>N.º Piezas</translation>
    </message>
    <message>
        <source>O.P.</source>
        <translation>O.P.</translation>
    </message>
    <message>
        <source>O.P.:</source>
        <translation>O.P.:</translation>
    </message>
    <message>
        <source>Observação:</source>
        <translation>Observación:</translation>
    </message>
    <message>
        <source>Origem</source>
        <translation>Origen</translation>
    </message>
    <message>
        <source>Pedido:</source>
        <translation>Pedido:</translation>
    </message>
    <message>
        <source>Peso</source>
        <translation>Peso</translation>
    </message>
    <message>
        <source>Peso Bruto</source>
        <translation>Peso Bruto</translation>
    </message>
    <message>
        <source>Placa:</source>
        <translation>Patente:</translation>
    </message>
    <message>
        <source>Prod.</source>
        <translation>Prod.</translation>
    </message>
    <message>
        <source>Produto</source>
        <translation>Producto</translation>
    </message>
    <message>
        <source>Produto:</source>
        <translation>Producto:</translation>
    </message>
    <message>
        <source>Produção Origem</source>
        <translation>Producción Origen</translation>
    </message>
    <message>
        <source>Produção:</source>
        <translation>Producción:</translation>
    </message>
    <message>
        <source>Qtde.</source>
        <translation>Cant.</translation>
    </message>
    <message>
        <source>Rastreabilidade - Abate</source>
        <translation>Trazabilidad - Faena</translation>
    </message>
    <message>
        <source>Região:</source>
        <translation>Región:</translation>
    </message>
    <message>
        <source>Romaneio:</source>
        <translation>Manifiesto:</translation>
    </message>
    <message>
        <source>TOTAL</source>
        <translation>TOTAL</translation>
    </message>
    <message>
        <source>Total da Data Produção</source>
        <translation>Total Fecha Producción</translation>
    </message>
    <message>
        <source>Total da Linha:</source>
        <translation>Total de la Línea:</translation>
    </message>
    <message>
        <source>Total do Pedido:</source>
        <translation>Total del Pedido:</translation>
    </message>
    <message>
        <source>Unid. Fabril:</source>
        <translation>Planta:</translation>
    </message>
    <message>
        <source>hasta:</source>
        <translation>hasta:</translation>
    </message>
    <message>
        <source>Usuário: </source>
        <translation>Usuario: </translation>
    </message>
    <message>
        <source>Equipe:</source>
        <translation>Equipo:</translation>
    </message>
    <message>
        <source>Validade</source>
        <translation>Vencimiento</translation>
    </message>
</context>
<context>
    <name>shipping::TCF_RExpedicao</name>
    <message>
        <source>Região</source>
        <translation>Región</translation>
    </message>
    <message>
        <source>Romaneio</source>
        <translation>Manifiesto</translation>
    </message>
    <message>
        <source>Pesquisa Romaneios</source>
        <translation>Buscar manifiestos de carga</translation>
    </message>
    <message>
        <source>Pedido</source>
        <translation>Pedido</translation>
    </message>
    <message>
        <source>Pesquisa Pedidos</source>
        <translation>Buscar pedidos</translation>
    </message>
    <message>
        <source>Agente</source>
        <translation>Representante</translation>
    </message>
    <message>
        <source>Cliente</source>
        <translation>Cliente</translation>
    </message>
    <message>
        <source>Pesquisa Clientes</source>
        <translation>Buscar clientes</translation>
    </message>
    <message>
        <source>Produto</source>
        <translation>Producto</translation>
    </message>
    <message>
        <source>Pesquisa Produtos</source>
        <translation>Buscar productos</translation>
    </message>
    <message>
        <source>Linhas</source>
        <translation>Líneas</translation>
    </message>
    <message>
        <source>Busca Linhas</source>
        <translation>Buscar líneas</translation>
    </message>
    <message>
        <source>No. Caixa</source>
        <translation>N.º de caja</translation>
    </message>
    <message>
        <source>Ordem de Produção</source>
        <translation>Orden de producción</translation>
    </message>
    <message>
        <source>Produção</source>
        <translation>Producción</translation>
    </message>
    <message>
        <source>Embalagem</source>
        <translation>Envasado</translation>
    </message>
    <message>
        <source>Movimento</source>
        <translation>Movimiento</translation>
    </message>
    <message>
        <source>Faturamento</source>
        <translation>Facturación</translation>
    </message>
    <message>
        <source>Unid. Fabril</source>
        <translation>Planta</translation>
    </message>
    <message>
        <source>Relatório de Expedição</source>
        <translation>Informe de expedición</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>a</source>
        <translation>a</translation>
    </message>
    <message>
        <source>Imprimir Observação nos Pedidos</source>
        <translation>Imprimir observación en los pedidos</translation>
    </message>
    <message>
        <source>Imprimir Código de Rastreabilidade</source>
        <translation>Imprimir código de trazabilidad</translation>
    </message>
    <message>
        <source>Tipo de Impressão</source>
        <translation>Tipo de impresión</translation>
    </message>
    <message>
        <source>Analítico</source>
        <translation>Detallado</translation>
    </message>
    <message>
        <source>Sintético</source>
        <translation>Resumido</translation>
    </message>
    <message>
        <source>Quebra por</source>
        <translation>Agrupar por</translation>
    </message>
    <message>
        <source>Linha</source>
        <translation>Línea</translation>
    </message>
    <message>
        <source>Nome Relatório</source>
        <translation>Nombre del informe</translation>
    </message>
    <message>
        <source>Equipe</source>
        <translation>Equipo</translation>
    </message>
</context>
<context>
    <name>shipping::TCF_RExpedicaoLinhas</name>
    <message>
        <source>Código</source>
        <translation>Código</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Sigla</source>
        <translation>Sigla</translation>
    </message>
    <message>
        <source>Linhas de Produtos</source>
        <translation>Líneas de productos</translation>
    </message>
    <message>
        <source>Selecionar &amp;Tudo</source>
        <translation>Seleccionar &amp;todo</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;Aceptar</translation>
    </message>
</context>
</TS>
