 SELECT /*PRG# 344*/ DISTINCT CLI.CODIGO_CLIENTE "Código"        ,CLI.RAZAO_SOCIAL "Cliente"        ,PED.SEQUENCIAL_ROMANEIO "Romaneio"        ,PED.SEQUENCIAL_PEDIDO "Pedido"        ,ped.codigo_representante "Agente"    FROM KORVA_VEN.PEDIDO PED        ,KORVA_FIN.CLIENTE CLI        ,korva_fin.representante rep   WHERE PED.CODIGO_CLIENTE = CLI.CODIGO_CLIENTE     AND ped.codigo_representante = rep.codigo_representante     AND PED.ID_EQUIPE_VENDA = DECODE(
{nEdit6}
 ,0,PED.ID_EQUIPE_VENDA, 
{nEdit6}
) 
    AND PED.SEQUENCIAL_ROMANEIO = DECODE(
{nEdit1}
,0,PED.SEQUENCIAL_ROMANEIO,
{nEdit1}
) 
    AND PED.SEQUENCIAL_PEDIDO = DECODE(
{nEdit2}
,0,PED.SEQUENCIAL_PEDIDO,
{nEdit2}
) 
    AND PED.CODIGO_REPRESENTANTE = DECODE(
{nEdit5}
,0,PED.CODIGO_REPRESENTANTE,
{nEdit5}
) 
    AND PED.CODIGO_EMPRESA = 
{company}
@@acesso_equipe_pesquisa
  ORDER BY PED.SEQUENCIAL_PEDIDO DESC 