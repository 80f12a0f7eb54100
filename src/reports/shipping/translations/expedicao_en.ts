<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>reports::CheckFailure</name>
    <message>
        <source>Código inválido!!!</source>
        <translation>Invalid code!!!</translation>
    </message>
    <message>
        <source>É Necessário escolher uma das opções!!!</source>
        <translation>You must choose one of the options!!!</translation>
    </message>
    <message>
        <source>Data de Produção Inválida!!!</source>
        <translation>Invalid production date!!!</translation>
    </message>
    <message>
        <source>Data de Movimentação Inválida!!!</source>
        <translation>Invalid movement date!!!</translation>
    </message>
    <message>
        <source>Data de Faturamento Inválida!!!</source>
        <translation>Invalid invoicing date!!!</translation>
    </message>
    <message>
        <source>É Necessário escolher mais uma das opções ou informar um número de Ordem de Produção!!!</source>
        <translation>You must choose one more option or enter a production order number!!!</translation>
    </message>
    <message>
        <source>É Necessário informar ao menos uma Linha!!!</source>
        <translation>You must enter at least one line!!!</translation>
    </message>
</context>
<context>
    <name>shipping::FilterState</name>
    <message>
        <source>&lt;Todas&gt;</source>
        <translation>&lt;All&gt;</translation>
    </message>
</context>
<context>
    <name>shipping::Layouts</name>
    <message>
        <source>Agente:</source>
        <translation>Agent:</translation>
    </message>
    <message>
        <source>Cliente:</source>
        <translation>Customer:</translation>
    </message>
    <message>
        <source>Conferência de Expedição - Analítico</source>
        <translation>Shipping Check - Detailed</translation>
    </message>
    <message>
        <source>Conferência de Expedição - Sintético</source>
        <translation>Shipping Check - Summary</translation>
    </message>
    <message>
        <source>Container:</source>
        <translation>Container:</translation>
    </message>
    <message>
        <source>Data Etiqueta:</source>
        <translation>Label Date:</translation>
    </message>
    <message>
        <source>Data Faturamento:</source>
        <translation>Invoice Date:</translation>
    </message>
    <message>
        <source>Data do Pedido:</source>
        <translation>Order Date:</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Embalagem</source>
        <translation>Packing</translation>
    </message>
    <message>
        <source>Empresa:</source>
        <translation>Company:</translation>
    </message>
    <message>
        <source>Faturamento:</source>
        <translation>Invoicing:</translation>
    </message>
    <message>
        <source>Fecha Faena</source>
        <translation>Slaughter</translation>
    </message>
    <message>
        <source>Fecha Prod.</source>
        <translation>Prod. Date</translation>
    </message>
    <message>
        <source>Fecha vencimiento desde:.</source>
        <translation>Expiry date from:.</translation>
    </message>
    <message>
        <source>Linha:</source>
        <translation>Line:</translation>
    </message>
    <message>
        <source>Lote</source>
        <translation>Lot</translation>
    </message>
    <message>
        <source>Motorista:</source>
        <translation>Driver:</translation>
    </message>
    <message>
        <source>Movimentação</source>
        <translation>Movement</translation>
    </message>
    <message>
        <source>Movimento:</source>
        <translation>Movement:</translation>
    </message>
    <message>
        <source>No. Etiqueta</source>
        <translation>Label No.</translation>
    </message>
    <message>
        <source>Nota Fiscal:</source>
        <translation>Invoice:</translation>
    </message>
    <message>
        <source>Nº Caixa:</source>
        <translation>Box No.:</translation>
    </message>
    <message>
        <source>Nº Peças</source>
        <translation>Pieces</translation>
    </message>
    <message>
        <source>O.P.</source>
        <translation>P.O.</translation>
    </message>
    <message>
        <source>O.P.:</source>
        <translation>P.O.:</translation>
    </message>
    <message>
        <source>Observação:</source>
        <translation>Notes:</translation>
    </message>
    <message>
        <source>Origem</source>
        <translation>Origin</translation>
    </message>
    <message>
        <source>Pedido:</source>
        <translation>Order:</translation>
    </message>
    <message>
        <source>Peso</source>
        <translation>Weight</translation>
    </message>
    <message>
        <source>Peso Bruto</source>
        <translation>Gross Wt.</translation>
    </message>
    <message>
        <source>Placa:</source>
        <translation>Plate:</translation>
    </message>
    <message>
        <source>Prod.</source>
        <translation>Prod.</translation>
    </message>
    <message>
        <source>Produto</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>Produto:</source>
        <translation>Product:</translation>
    </message>
    <message>
        <source>Produção Origem</source>
        <translation>Origin Prod.</translation>
    </message>
    <message>
        <source>Produção:</source>
        <translation>Production:</translation>
    </message>
    <message>
        <source>Qtde.</source>
        <translation>Qty.</translation>
    </message>
    <message>
        <source>Rastreabilidade - Abate</source>
        <translation>Traceability - Slaughter</translation>
    </message>
    <message>
        <source>Região:</source>
        <translation>Region:</translation>
    </message>
    <message>
        <source>Romaneio:</source>
        <translation>Manifest:</translation>
    </message>
    <message>
        <source>TOTAL</source>
        <translation>TOTAL</translation>
    </message>
    <message>
        <source>Total da Data Produção</source>
        <translation>Production Date Total</translation>
    </message>
    <message>
        <source>Total da Linha:</source>
        <translation>Line Total:</translation>
    </message>
    <message>
        <source>Total do Pedido:</source>
        <translation>Order Total:</translation>
    </message>
    <message>
        <source>Unid. Fabril:</source>
        <translation>Plant:</translation>
    </message>
    <message>
        <source>hasta:</source>
        <translation>to:</translation>
    </message>
    <message>
        <source>Usuário: </source>
        <translation>User: </translation>
    </message>
    <message>
        <source>Equipe:</source>
        <translation>Team:</translation>
    </message>
    <message>
        <source>Validade</source>
        <translation>Expiry</translation>
    </message>
</context>
<context>
    <name>shipping::TCF_RExpedicao</name>
    <message>
        <source>Região</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>Romaneio</source>
        <translation>Manifest</translation>
    </message>
    <message>
        <source>Pesquisa Romaneios</source>
        <translation>Find shipping manifests</translation>
    </message>
    <message>
        <source>Pedido</source>
        <translation>Sales order</translation>
    </message>
    <message>
        <source>Pesquisa Pedidos</source>
        <translation>Find sales orders</translation>
    </message>
    <message>
        <source>Agente</source>
        <translation>Sales agent</translation>
    </message>
    <message>
        <source>Cliente</source>
        <translation>Customer</translation>
    </message>
    <message>
        <source>Pesquisa Clientes</source>
        <translation>Find customers</translation>
    </message>
    <message>
        <source>Produto</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>Pesquisa Produtos</source>
        <translation>Find products</translation>
    </message>
    <message>
        <source>Linhas</source>
        <translation>Lines</translation>
    </message>
    <message>
        <source>Busca Linhas</source>
        <translation>Find lines</translation>
    </message>
    <message>
        <source>No. Caixa</source>
        <translation>Box no.</translation>
    </message>
    <message>
        <source>Ordem de Produção</source>
        <translation>Production order</translation>
    </message>
    <message>
        <source>Produção</source>
        <translation>Production</translation>
    </message>
    <message>
        <source>Embalagem</source>
        <translation>Packing</translation>
    </message>
    <message>
        <source>Movimento</source>
        <translation>Movement</translation>
    </message>
    <message>
        <source>Faturamento</source>
        <translation>Invoicing</translation>
    </message>
    <message>
        <source>Unid. Fabril</source>
        <translation>Plant</translation>
    </message>
    <message>
        <source>Relatório de Expedição</source>
        <translation>Shipping report</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>a</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Imprimir Observação nos Pedidos</source>
        <translation>Print sales order notes</translation>
    </message>
    <message>
        <source>Imprimir Código de Rastreabilidade</source>
        <translation>Print traceability code</translation>
    </message>
    <message>
        <source>Tipo de Impressão</source>
        <translation>Print type</translation>
    </message>
    <message>
        <source>Analítico</source>
        <translation>Detailed</translation>
    </message>
    <message>
        <source>Sintético</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>Quebra por</source>
        <translation>Group by</translation>
    </message>
    <message>
        <source>Linha</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Nome Relatório</source>
        <translation>Report name</translation>
    </message>
    <message>
        <source>Equipe</source>
        <translation>Team</translation>
    </message>
</context>
<context>
    <name>shipping::TCF_RExpedicaoLinhas</name>
    <message>
        <source>Código</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Sigla</source>
        <translation>Abbrev.</translation>
    </message>
    <message>
        <source>Linhas de Produtos</source>
        <translation>Product lines</translation>
    </message>
    <message>
        <source>Selecionar &amp;Tudo</source>
        <translation>Select &amp;all</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
</context>
</TS>
