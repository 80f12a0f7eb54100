 GROUP BY                                       
        T."NUMERO_PEDIDO"                       
       ,T."NUMERO_ROMANEIO"                     
       ,T."DATA_PEDIDO"                         
       ,T."DATA_FATURAMENTO"                    
       ,T."RAZAO_CLIENTE"                       
       ,T."CAIXA"                               
       ,T."PRODUCAO"                            
       ,T."PRODUCAO_ORIGEM"                     
       ,T."COD_PRODUTO"                         
       ,T."DESC_PRODUTO"                        
       ,T."QTDE_LOTE"                           
       ,T."CODIGO_LINHA"                        
       ,T."DESCRICAO_LINHA"                     
       ,T."Descrição_Agente"                    
       ,T.Observacao                            
       ,T.prateleira                            
       ,T.RASTREABILIDADE                       
       ,T.TIPO_CLASSIFICACAO                    
       ,T.CODIGO_CLIENTE                        
       ,T.CODIGO_MOTORISTA                      
       ,T.MOTORISTA                             
       ,T.PLACA                                 
       ,T.NUMERO_CONTAINER                      
       ,T.CODIGO_AGENTE                         
       ,T.QUANTIDADE                            
       ,T.ID_TABELA_PCP                         
       ,T."VALIDADE"                            
       ,T.NOTA_SAIDA                            
ORDER BY T."NUMERO_PEDIDO"                      
       , lpad(T."CODIGO_LINHA",20,0)             
       , to_date(T."PRODUCAO_ORIGEM")                    
       , TO_CHAR(T."COD_PRODUTO" ,'999999')   