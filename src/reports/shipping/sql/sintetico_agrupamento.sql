 GROUP BY T."COD_PRODUTO"      
         ,T."DESC_PRODUTO"     
         ,T."CODIGO_LINHA"     
         ,T."DESCRICAO_LINHA"  
         ,T."PRODUCAO_ORIGEM"  
         ,T."PRODUCAO"  
         ,T."RASTREABILIDADE"  
         ,T.NUMERO_ROMANEIO    
         ,T.NUMERO_PEDIDO      
         ,T.OBSERVACAO         
         ,T."VALIDADE"         
         ,T.QUEBRA_REL         
         ,T.NOTA_SAIDA         