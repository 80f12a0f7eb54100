  AND (((FU.VISUALIZAR_REGIOES = 0) AND  EXISTS (SELECT 1
                                                   FROM KORVA_FIN.REGIAO_USUARIO RU
                                                  WHERE RU.SEQUENCIAL_REGIAO_VENDA = PED.SEQUENCIAL_REGIAO_VENDA
                                                    AND RU.USUARIO = USER)) OR (FU.VISUALIZAR_REGIOES = 1))